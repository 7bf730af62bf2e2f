#pragma once

#include <cmath>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace platform::ui {

// A value between a minimum and a maximum chosen by dragging the thumb along a track.
// Continuous sliders send value-changed on every move, others when the finger lifts.
class Slider : public Control {
public:
    // The thumb slides sideways; an upright drag scrolls the list around the slider.
    bool yieldsDragToScrollView(Point translation) const override { return std::abs(translation.y) > std::abs(translation.x); }
    explicit Slider(Rect frame = {});

    double value() const { return m_value; }
    void setValue(double value, bool animated = false);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double v) { m_minimum = v; setValue(m_value); }
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double v) { m_maximum = v; setValue(m_value); }
    bool continuous() const { return m_continuous; }
    void setContinuous(bool v) { m_continuous = v; }
    Image::Pointer thumbImage() const { return m_thumbImage; }
    void setThumbImage(Image::Pointer image) { m_thumbImage = std::move(image); setNeedsDisplay(); }
    Color minimumTrackTintColor() const { return m_minimumTrackTint; }
    void setMinimumTrackTintColor(Color c) { m_minimumTrackTint = c; setNeedsDisplay(); }

    // The thumb's rectangle for the current value.
    Rect thumbRect() const;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    bool beginTracking(const Touch&) override;
    bool continueTracking(const Touch&) override;
    void endTracking(const Touch&) override;
    // The value under a point of the track, for subclasses that scale the motion.
    double valueForLocation(Point) const;

public:
    bool accessibilitySetValue(double) override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    double m_value { 0 };
    double m_minimum { 0 };
    double m_maximum { 1 };
    bool m_continuous { true };
    Image::Pointer m_thumbImage;
    Color m_minimumTrackTint { Color::systemBlue() };
    bool m_changedWhileTracking { false };
};

} // namespace platform::ui
