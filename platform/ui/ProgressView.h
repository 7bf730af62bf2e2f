/*
 * Declares a horizontal progress bar holding a clamped fraction and two tint colours. The tint
 * setters store the colour and request a redraw. By default a blue fill is drawn over a light grey
 * track.
 */
#pragma once

#include "platform/ui/View.h"

namespace platform::ui {

// A bar filled to a fraction (0..1).
class ProgressView : public View {
public:
    explicit ProgressView(Rect frame = {});

    double progress() const { return m_progress; }
    // The animated argument is accepted, but setProgress does not use it.
    void setProgress(double progress, bool animated = false);
    Color progressTintColor() const { return m_progressTint; }
    void setProgressTintColor(Color c) { m_progressTint = c; setNeedsDisplay(); }
    Color trackTintColor() const { return m_trackTint; }
    void setTrackTintColor(Color c) { m_trackTint = c; setNeedsDisplay(); }

    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    // Kept within 0..1 by setProgress.
    double m_progress { 0 };
    Color m_progressTint { Color::systemBlue() };
    Color m_trackTint { Color::white(0.85) };
};

} // namespace platform::ui
