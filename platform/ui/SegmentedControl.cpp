/*
 * Shows a row of selectable segments, each with a title, an optional image, an enabled flag, a
 * width (zero means an equal share of the leftover space) and a label made on demand. The selected
 * index is kNoSegment when nothing is selected; inserts and removals shift it so it keeps naming
 * the same segment. rectForSegment drives hit testing, label frames and drawing. Labels are
 * restyled in layoutSubviews and right after a touch or accessibility change, and only those two
 * paths send ValueChanged. Touch selects on touch-down, and a momentary control clears the
 * selection again when the touch ends.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/GraphicsContext.h"

namespace platform::ui {

// Starts at 200 by 30 with every segment enabled and flexible in width.
SegmentedControl::SegmentedControl(std::vector<std::string> items)
    : Control(Rect { 0, 0, 200, 30 })
{
    for (auto& item : items)
        m_segments.push_back({ std::move(item), nullptr, true, 0, nullptr });
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index, bool)
{
    // Out-of-range indexes are clamped, so 99 appends and -3 inserts first. With segment 2
    // selected, inserting at 2 moves the selection to 3.
    index = std::clamp(index, 0, numberOfSegments());
    m_segments.insert(m_segments.begin() + index, Segment { std::move(title), nullptr, true, 0, nullptr });
    if (m_selectedSegmentIndex >= index)
        ++m_selectedSegmentIndex;
    setNeedsLayout();
    setNeedsDisplay();
}

void SegmentedControl::removeSegmentAtIndex(int index, bool)
{
    if (index < 0 || index >= numberOfSegments())
        return;
    // Labels are subviews, so they must leave the view tree along with their segment.
    if (m_segments[static_cast<std::size_t>(index)].label)
        m_segments[static_cast<std::size_t>(index)].label->removeFromSuperview();
    m_segments.erase(m_segments.begin() + index);
    // Removing the selected segment clears the selection; a later selected segment shifts down by
    // one.
    if (m_selectedSegmentIndex == index)
        m_selectedSegmentIndex = kNoSegment;
    else if (m_selectedSegmentIndex > index)
        --m_selectedSegmentIndex;
    setNeedsLayout();
    setNeedsDisplay();
}

void SegmentedControl::removeAllSegments()
{
    // Removes from the end so every index passed stays valid.
    while (!m_segments.empty())
        removeSegmentAtIndex(numberOfSegments() - 1);
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const
{
    if (index < 0 || index >= numberOfSegments())
        return {};
    return m_segments[static_cast<std::size_t>(index)].title;
}

void SegmentedControl::setTitle(std::string title, int segment)
{
    if (segment < 0 || segment >= numberOfSegments())
        return;
    m_segments[static_cast<std::size_t>(segment)].title = std::move(title);
    // Only layout is requested, because titles reach the labels in refreshLabels.
    setNeedsLayout();
}

Image::Pointer SegmentedControl::imageForSegmentAtIndex(int index) const
{
    if (index < 0 || index >= numberOfSegments())
        return nullptr;
    return m_segments[static_cast<std::size_t>(index)].image;
}

void SegmentedControl::setImage(Image::Pointer image, int segment)
{
    if (segment < 0 || segment >= numberOfSegments())
        return;
    m_segments[static_cast<std::size_t>(segment)].image = std::move(image);
    setNeedsDisplay();
}

void SegmentedControl::setEnabled(bool enabled, int segment)
{
    if (segment < 0 || segment >= numberOfSegments())
        return;
    m_segments[static_cast<std::size_t>(segment)].enabled = enabled;
    // Layout is requested so refreshLabels can dim or restore the label's colour.
    setNeedsLayout();
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int segment) const
{
    return segment >= 0 && segment < numberOfSegments() && m_segments[static_cast<std::size_t>(segment)].enabled;
}

void SegmentedControl::setWidth(double width, int segment)
{
    if (segment < 0 || segment >= numberOfSegments())
        return;
    m_segments[static_cast<std::size_t>(segment)].width = width;
    setNeedsLayout();
}

// Accepts kNoSegment to clear the selection, ignores out-of-range or unchanged values, and sends
// no action.
void SegmentedControl::setSelectedSegmentIndex(int index)
{
    if (index < kNoSegment || index >= numberOfSegments())
        return;
    if (index == m_selectedSegmentIndex)
        return;
    m_selectedSegmentIndex = index;
    setNeedsLayout();
    setNeedsDisplay();
}

void SegmentedControl::setTitleTextAttributes(TextAttributes attributes, unsigned state)
{
    m_titleAttributes[state] = std::move(attributes);
    setNeedsLayout();
}

// Looks up the exact state first, then the normal state, then falls back to empty attributes.
TextAttributes SegmentedControl::titleTextAttributesForState(unsigned state) const
{
    auto it = m_titleAttributes.find(state);
    if (it != m_titleAttributes.end())
        return it->second;
    it = m_titleAttributes.find(ControlStateNormal);
    return it != m_titleAttributes.end() ? it->second : TextAttributes {};
}

void SegmentedControl::setBackgroundImage(Image::Pointer image, unsigned state)
{
    m_backgroundImages[state] = std::move(image);
    setNeedsDisplay();
}

// With a width of 200 and segment widths 0, 50 and 0: fixed is 50, two segments are flexible, and
// share is 75, so segment 2 is at x 125 with width 75. When the fixed widths exceed the bounds,
// flexible segments get zero width.
Rect SegmentedControl::rectForSegment(int index) const
{
    if (index < 0 || index >= numberOfSegments())
        return {};
    const Rect b = bounds();
    double fixed = 0;
    int flexible = 0;
    for (const auto& s : m_segments) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++flexible;
    }
    const double share = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += m_segments[static_cast<std::size_t>(i)].width > 0 ? m_segments[static_cast<std::size_t>(i)].width : share;
    const double w = m_segments[static_cast<std::size_t>(index)].width > 0 ? m_segments[static_cast<std::size_t>(index)].width : share;
    return { x, 0, w, b.height() };
}

int SegmentedControl::segmentAtPoint(Point p) const
{
    for (int i = 0; i < numberOfSegments(); ++i)
        if (rectForSegment(i).contains({ p.x, std::clamp(p.y, 0.0, std::max(0.0, bounds().height() - 0.01)) }))
            return i;
    return kNoSegment;
}

// Creates missing labels, then restyles every label by selection: white text when selected, 40%
// alpha when disabled, a 4-point horizontal inset, and hidden when the title is empty.
void SegmentedControl::refreshLabels()
{
    for (int i = 0; i < numberOfSegments(); ++i) {
        auto& segment = m_segments[static_cast<std::size_t>(i)];
        if (!segment.label) {
            segment.label = std::make_shared<Label>();
            segment.label->setTextAlignment(TextAlignment::Center);
            addSubview(segment.label);
        }
        const bool selected = i == m_selectedSegmentIndex;
        const TextAttributes attributes = titleTextAttributesForState(selected ? ControlStateSelected : ControlStateNormal);
        segment.label->setText(segment.title);
        segment.label->setFont(attributes.font.value_or(Font::boldSystemFontOfSize(13)));
        Color color = attributes.textColor.value_or(selected ? Color::whiteColor() : Color::rgba(0.3, 0.3, 0.35));
        if (!segment.enabled)
            color = color.withAlpha(0.4);
        segment.label->setTextColor(color);
        segment.label->setShadowColor(attributes.textShadowColor);
        segment.label->setShadowOffset(attributes.textShadowOffset.value_or(Size { 0, -1 }));
        segment.label->setFrame(rectForSegment(i).insetBy(4, 0));
        segment.label->setHidden(segment.title.empty());
    }
}

void SegmentedControl::layoutSubviews() { refreshLabels(); }

// Selects on touch-down, only for an enabled segment that is not already selected. It always
// returns true, so tracking continues.
bool SegmentedControl::beginTracking(const Touch& touch)
{
    const int segment = segmentAtPoint(touch.locationInView(this));
    if (segment != kNoSegment && isEnabledForSegmentAtIndex(segment) && segment != m_selectedSegmentIndex) {
        setSelectedSegmentIndex(segment);
        refreshLabels();
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void SegmentedControl::endTracking(const Touch&)
{
    // A momentary control clears its selection here without sending ValueChanged.
    if (m_momentary) {
        setSelectedSegmentIndex(kNoSegment);
        refreshLabels();
    }
}

void SegmentedControl::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    auto background = [&](unsigned state) -> Image::Pointer {
        auto it = m_backgroundImages.find(state);
        return it != m_backgroundImages.end() ? it->second : nullptr;
    };
    // Setting any background image turns off the built-in fill, border, selection highlight and
    // plain divider lines.
    const bool skinned = !m_backgroundImages.empty();
    if (!skinned) {
        g.fillRoundedRect(b, 5, Color::white(0.95));
        g.strokeRoundedRect(b, 5, Color::white(0.55), 1);
    }
    for (int i = 0; i < numberOfSegments(); ++i) {
        const Rect r = rectForSegment(i);
        const bool selected = i == m_selectedSegmentIndex;
        if (skinned) {
            if (auto image = background(selected ? ControlStateSelected : ControlStateNormal))
                g.drawImage(*image, r);
        } else if (selected) {
            g.fillRoundedRect(r.insetBy(1, 1), 4, Color::rgba(0.25, 0.45, 0.8));
        }
        if (auto image = m_segments[static_cast<std::size_t>(i)].image)
            g.drawImage(*image, r, ContentMode::Center);
        // Every segment after the first gets a divider centred on its left edge.
        if (i > 0) {
            if (m_dividerImage)
                g.drawImage(*m_dividerImage, { r.x() - m_dividerImage->size().width / 2, 0, m_dividerImage->size().width, b.height() });
            else if (!skinned)
                g.fillRect({ r.x(), 0, 1, b.height() }, Color::white(0.55));
        }
    }
}

// The control is exposed as one tab list whose value is the selected index in the range 0 to count
// minus one. With no name given, the name falls back to the selected title. Children are hidden so
// the labels are not read out separately.
void SegmentedControl::describeAccessibility(AccessibilityDescription& d) const
{
    Control::describeAccessibility(d);
    d.role = AccessibilityRole::PageTabList;
    if (d.name.empty() && m_selectedSegmentIndex >= 0)
        d.name = titleForSegmentAtIndex(m_selectedSegmentIndex);
    d.value = AccessibilityDescription::Value { double(m_selectedSegmentIndex), 0, double(std::max(0, numberOfSegments() - 1)) };
    d.action.clear();
    d.childrenHidden = true;
}

bool SegmentedControl::accessibilitySetValue(double value)
{
    // Rounds the requested value, so 1.6 selects segment 2.
    const int segment = static_cast<int>(std::lround(value));
    // The request fails when the control is disabled, the index is out of range or the target
    // segment is disabled.
    if (!enabled() || segment < 0 || segment >= numberOfSegments() || !isEnabledForSegmentAtIndex(segment))
        return false;
    // Choosing the segment that is already selected still succeeds but sends no event.
    if (segment != m_selectedSegmentIndex) {
        setSelectedSegmentIndex(segment);
        refreshLabels();
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

} // namespace platform::ui
