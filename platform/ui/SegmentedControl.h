/*
 * Declares a control that shows a row of segments, each holding a title or image, an enabled flag,
 * a width and a label, kept in a vector whose positions are the segment indices. The selection is
 * an index into that vector, or kNoSegment when nothing is selected, which is also its starting
 * value. Title text attributes and background images are kept per control state in maps keyed by
 * the state value, beside one divider image. Changing the style or the divider image marks the
 * control for redraw.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextAttributes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// The look used to draw the segments; a new control uses Bordered.
enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

// A row of segments of which one is selected. A touch on a segment selects it
// (value-changed when the selection changes) and then, like every control, sends the
// touch-down actions, also when the touched segment was selected already.
class SegmentedControl : public Control {
public:
    // The selection when no segment is selected, and what segmentAtPoint returns for a point
    // outside every segment.
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> items = {});

    int numberOfSegments() const { return static_cast<int>(m_segments.size()); }
    void insertSegmentWithTitle(std::string title, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    std::string titleForSegmentAtIndex(int index) const;
    void setTitle(std::string title, int segment);
    Image::Pointer imageForSegmentAtIndex(int index) const;
    void setImage(Image::Pointer image, int segment);
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    void setWidth(double width, int segment);

    int selectedSegmentIndex() const { return m_selectedSegmentIndex; }
    void setSelectedSegmentIndex(int index);
    bool momentary() const { return m_momentary; }
    void setMomentary(bool v) { m_momentary = v; }
    SegmentedControlStyle segmentedControlStyle() const { return m_style; }
    void setSegmentedControlStyle(SegmentedControlStyle style) { m_style = style; setNeedsDisplay(); }

    // Skins.
    void setTitleTextAttributes(TextAttributes, unsigned state);
    TextAttributes titleTextAttributesForState(unsigned state) const;
    void setBackgroundImage(Image::Pointer, unsigned state);
    void setDividerImage(Image::Pointer image) { m_dividerImage = std::move(image); setNeedsDisplay(); }
    Image::Pointer dividerImage() const { return m_dividerImage; }

    // The segment under a point (bounds coordinates), or kNoSegment.
    int segmentAtPoint(Point) const;
    Rect rectForSegment(int index) const;

    void layoutSubviews() override;
    void draw(GraphicsContext&, Rect dirty) const override;

protected:
    bool beginTracking(const Touch&) override;
    void endTracking(const Touch&) override;

public:
    bool accessibilitySetValue(double) override;

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    // One segment's data. A segment starts enabled, with width 0, and with no image or label until
    // one is set.
    struct Segment {
        std::string title;
        Image::Pointer image;
        bool enabled { true };
        double width { 0 };
        std::shared_ptr<Label> label;
    };
    void refreshLabels();

    // A segment's position in this vector is the index that every per-segment accessor takes.
    std::vector<Segment> m_segments;
    int m_selectedSegmentIndex { kNoSegment };
    bool m_momentary { false };
    SegmentedControlStyle m_style { SegmentedControlStyle::Bordered };
    // Looked up by the exact state value given to setTitleTextAttributes.
    std::map<unsigned, TextAttributes> m_titleAttributes;
    // Keyed the same way as m_titleAttributes, by the state passed to setBackgroundImage.
    std::map<unsigned, Image::Pointer> m_backgroundImages;
    Image::Pointer m_dividerImage;
};

} // namespace platform::ui
