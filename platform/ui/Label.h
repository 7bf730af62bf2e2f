/*
 * Declares a non-interactive text view with its text and styling state. Getters return the stored
 * members, and every setter, whether declared or inline, marks the view for redraw. Defaults are a
 * 17-point system font in black, left-aligned, one line, tail truncation, no highlight or shadow
 * colour and a shadow offset of (0, -1).
 */
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace platform::ui {

// Read-only text. Does not take touches by default.
class Label : public View {
public:
    explicit Label(Rect frame = {});

    const std::string& text() const { return m_text; }
    void setText(std::string);
    Font font() const { return m_font; }
    void setFont(Font);
    Color textColor() const { return m_textColor; }
    void setTextColor(Color);
    std::optional<Color> highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color>);
    bool highlighted() const { return m_highlighted; }
    void setHighlighted(bool);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(TextAlignment);
    // 0: as many lines as it takes.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode);
    std::optional<Color> shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<Color>);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    // Inline setters always redraw, even when the value is unchanged.
    void setAdjustsFontSizeToFitWidth(bool v) { m_adjustsFontSizeToFitWidth = v; setNeedsDisplay(); }
    double minimumFontSize() const { return m_minimumFontSize; }
    // A value of 0 or less makes draw shrink no lower than half the current font size.
    void setMinimumFontSize(double v) { m_minimumFontSize = v; setNeedsDisplay(); }

    std::string accessibilityLabel() const override;
    Size sizeThatFits(Size) const override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    // Empty text draws nothing.
    std::string m_text;
    Font m_font { Font::systemFontOfSize(17) };
    Color m_textColor { Color::black() };
    // Empty means a highlighted label keeps its normal text colour.
    std::optional<Color> m_highlightedTextColor;
    bool m_highlighted { false };
    bool m_enabled { true };
    TextAlignment m_textAlignment { TextAlignment::Left };
    // One line makes sizeThatFits ignore the offered width and is the only case in which draw
    // shrinks the font to fit.
    int m_numberOfLines { 1 };
    LineBreakMode m_lineBreakMode { LineBreakMode::TailTruncation };
    // Empty, or a clear colour, means no shadow pass is drawn.
    std::optional<Color> m_shadowColor;
    // Offsets the shadow copy's frame from the bounds by this amount before it is drawn.
    Size m_shadowOffset { 0, -1 };
    // Has an effect only on a single-line label.
    bool m_adjustsFontSizeToFitWidth { false };
    double m_minimumFontSize { 0 };
};

} // namespace platform::ui
