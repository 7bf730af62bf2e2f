#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Recognizes a number of taps in a row (1 by default). A finger that moves more than a
// few points, or a pause longer than the double-tap interval between taps, fails it.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    int numberOfTapsRequired() const { return m_numberOfTapsRequired; }
    void setNumberOfTapsRequired(int taps) { m_numberOfTapsRequired = std::max(1, taps); }

    void touchMoved(const Touch&) override;
    void touchEnded(const Touch&) override;
    void reset() override;

protected:
    void touchBegan(const Touch&) override;

private:
    int m_numberOfTapsRequired { 1 };
    int m_taps { 0 };
    Timer m_timeout;
};

} // namespace platform::ui
