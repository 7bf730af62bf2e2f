/*
 * Declares an on/off control whose state lives only in m_on. on() and isOn() read that same field,
 * and setting the on tint colour marks the view for redraw.
 */
#pragma once

#include "platform/ui/Control.h"

#include <optional>

namespace platform::ui {

// An on/off switch; a tap flips it and sends value-changed.
class Switch : public Control {
public:
    explicit Switch(Rect frame = {});

    bool on() const { return m_on; }
    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    Color onTintColor() const { return m_onTintColor; }
    void setOnTintColor(Color c) { m_onTintColor = c; setNeedsDisplay(); }

    // Ignores the proposed size and always reports 79 by 27.
    Size sizeThatFits(Size) const override { return { 79, 27 }; }
    std::string accessibilityLabel() const override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void endTracking(const Touch&) override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    bool m_on { false };
    Color m_onTintColor;
};

} // namespace platform::ui
