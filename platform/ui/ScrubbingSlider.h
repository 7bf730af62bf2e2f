#pragma once

#include "platform/ui/Slider.h"

#include <vector>

namespace platform::ui {

// A slider whose value follows the finger's sideways motion at a speed chosen by how far
// the finger has moved up or down from where the touch began: full speed nearby, finer
// further away, so a long video can be placed to the second. A touch anywhere on the
// track keeps the value where it was until the finger moves.
class ScrubbingSlider : public Slider {
public:
    struct Speed {
        double fromDistance; // points above or below the start of the touch
        double speed;
    };
    // 1.0 under 50 points, 0.5 from 50, 0.25 from 100, 0.1 from 150.
    static std::vector<Speed> defaultSpeeds();

    explicit ScrubbingSlider(Rect frame = {});

    // The speed of the current (or last) drag.
    double scrubbingSpeed() const { return m_speed; }
    const std::vector<Speed>& scrubbingSpeeds() const { return m_speeds; }
    void setScrubbingSpeeds(std::vector<Speed> speeds) { m_speeds = std::move(speeds); }

protected:
    bool beginTracking(const Touch&) override;
    bool continueTracking(const Touch&) override;
    void endTracking(const Touch&) override;

private:
    double speedForDistance(double distance) const;

    std::vector<Speed> m_speeds;
    double m_speed { 1.0 };
    Point m_start;
    Point m_previous;
};

} // namespace platform::ui
