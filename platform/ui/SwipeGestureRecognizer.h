#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

enum SwipeGestureRecognizerDirection : unsigned {
    SwipeDirectionRight = 1 << 0,
    SwipeDirectionLeft = 1 << 1,
    SwipeDirectionUp = 1 << 2,
    SwipeDirectionDown = 1 << 3,
};

// Recognizes a quick straight stroke in one of its directions (right by default), once
// the finger has travelled far enough, mostly along that axis.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;

    unsigned direction() const { return m_direction; }
    void setDirection(unsigned direction) { m_direction = direction; }

    void touchMoved(const Touch&) override;
    void touchEnded(const Touch&) override;

private:
    bool matches(const Touch&) const;
    unsigned m_direction { SwipeDirectionRight };
};

} // namespace platform::ui
