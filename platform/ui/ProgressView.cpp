/*
 * Draws a rounded track filled from the left to the progress fraction, and reports that fraction
 * to accessibility as a progress-bar value between 0 and 1.
 */
#include "platform/ui/ProgressView.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

// An empty frame gets a default 150 by 9 size at its origin.
ProgressView::ProgressView(Rect frame)
    : View(frame.isEmpty() ? Rect { frame.origin, { 150, 9 } } : frame)
{
}

// The animated flag is ignored; each change simply redraws with the new value.
void ProgressView::setProgress(double progress, bool)
{
    // Out-of-range values are clamped; for example, 1.4 becomes 1.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    setNeedsDisplay();
}

void ProgressView::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    g.fillRoundedRect(b, b.height() / 2, m_trackTint);
    if (m_progress > 0)
        g.fillRoundedRect({ 0, 0, b.width() * m_progress, b.height() }, b.height() / 2, m_progressTint);
}

void ProgressView::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ProgressBar;
    d.value = AccessibilityDescription::Value { m_progress, 0, 1 };
}

} // namespace platform::ui
