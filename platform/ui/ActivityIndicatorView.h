/*
 * Declares a spinner view whose visibility follows startAnimating and stopAnimating. The style and
 * colour setters redraw it, while the constructor fixes its size from the style.
 */
#pragma once

#include "platform/ui/View.h"

namespace platform::ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner that shows while work is going on; hidden when stopped unless told not to.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle = ActivityIndicatorViewStyle::White);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool);
    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return m_style; }
    // Redraws only: the size and colour chosen by the constructor from the first style stay as
    // they were.
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) { m_style = style; setNeedsDisplay(); }
    Color color() const { return m_color; }
    void setColor(Color c) { m_color = c; setNeedsDisplay(); }

    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    ActivityIndicatorViewStyle m_style;
    bool m_animating { false };
    bool m_hidesWhenStopped { true };
    Color m_color;
};

} // namespace platform::ui
