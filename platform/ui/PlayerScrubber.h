#pragma once

#include "platform/ui/Slider.h"

namespace platform::ui {

// A player's position slider: besides the part played it shows how much of the media is
// loaded ahead (the buffered value, in the slider's range).
class PlayerScrubber : public Slider {
public:
    explicit PlayerScrubber(Rect frame = {});

    double bufferedValue() const { return m_buffered; }
    void setBufferedValue(double);

    void draw(GraphicsContext&, Rect dirty) const override;

private:
    double m_buffered { 0 };
};

} // namespace platform::ui
