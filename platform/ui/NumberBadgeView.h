/*
 * Declares the count badge: a view holding an unsigned value, a hide-when-zero flag, three colours
 * and a font. Each colour and font setter stores its value and calls setNeedsDisplay, so the next
 * draw uses it. setValue and setHideWhenZero are defined in the source because they also recompute
 * whether the view is hidden. The defaults give a red fill with white stroke and text in a bold
 * 16-point system font.
 */
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace platform::ui {

// A rounded badge showing a count (the number of unfinished downloads, say).
class NumberBadgeView : public View {
public:
    explicit NumberBadgeView(Rect frame = {});

    unsigned value() const { return m_value; }
    void setValue(unsigned);
    bool hideWhenZero() const { return m_hideWhenZero; }
    void setHideWhenZero(bool);
    Color fillColor() const { return m_fillColor; }
    void setFillColor(Color c) { m_fillColor = c; setNeedsDisplay(); }
    Color strokeColor() const { return m_strokeColor; }
    void setStrokeColor(Color c) { m_strokeColor = c; setNeedsDisplay(); }
    Color textColor() const { return m_textColor; }
    void setTextColor(Color c) { m_textColor = c; setNeedsDisplay(); }
    Font font() const { return m_font; }
    void setFont(Font f) { m_font = std::move(f); setNeedsDisplay(); }

    std::string accessibilityLabel() const override;
    // The size of the badge for the current value.
    Size badgeSize() const;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    // Hides the view only when hide-when-zero is on and the value is 0; run after changing either.
    void updateHidden();

    // Starts at 0 with hide-when-zero off, so a new badge shows "0".
    unsigned m_value { 0 };
    bool m_hideWhenZero { false };
    Color m_fillColor { Color::rgba(0.85, 0.1, 0.1) };
    Color m_strokeColor { Color::whiteColor() };
    Color m_textColor { Color::whiteColor() };
    Font m_font { Font::boldSystemFontOfSize(16) };
};

} // namespace platform::ui
