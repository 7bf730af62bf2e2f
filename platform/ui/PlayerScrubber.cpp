/*
 * Draws a slider as a thin track in three layers: the whole track, a lighter bar up to the
 * buffered value, and a tinted bar up to the thumb's centre. A 14-point white knob is drawn on the
 * thumb last. setBufferedValue clamps into the slider's range and redraws only on change.
 */
#include "platform/ui/PlayerScrubber.h"

#include "platform/ui/GraphicsContext.h"

#include <algorithm>

namespace platform::ui {

PlayerScrubber::PlayerScrubber(Rect frame)
    : Slider(frame)
{
}

void PlayerScrubber::setBufferedValue(double value)
{
    // The max guards an inverted range, where clamp's upper bound would otherwise fall below its
    // lower.
    value = std::clamp(value, minimumValue(), std::max(minimumValue(), maximumValue()));
    if (value == m_buffered)
        return;
    m_buffered = value;
    setNeedsDisplay();
}

void PlayerScrubber::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    const Rect thumb = thumbRect();
    // The track runs between the two extreme thumb centres, half a thumb in from each side.
    const double inset = thumb.width() / 2;
    const double trackWidth = std::max(0.0, b.width() - thumb.width());
    const double range = maximumValue() - minimumValue();
    // Example: a range of 0..200 with 50 buffered fills 0.25 of the track; an empty range fills
    // none.
    const double buffered = range > 0 ? (m_buffered - minimumValue()) / range : 0;
    const Rect track { inset, b.midY() - 2, trackWidth, 4 };
    g.fillRoundedRect(track, 2, Color::white(1, 0.3));
    if (buffered > 0)
        g.fillRoundedRect({ inset, track.y(), trackWidth * buffered, 4 }, 2, Color::white(1, 0.55));
    g.fillRoundedRect({ inset, track.y(), std::max(0.0, thumb.midX() - inset), 4 }, 2, minimumTrackTintColor());
    const Rect knob { thumb.midX() - 7, thumb.midY() - 7, 14, 14 };
    g.fillEllipse(knob, Color::whiteColor());
}

} // namespace platform::ui
