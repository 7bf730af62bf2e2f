/*
 * Draws a row of items as a carousel around the scroll offset m_offset, a fractional item index.
 * placementOf turns an item's distance from that offset into a screen x, a turn angle and a depth.
 * projectedScale and projectedX project points across the item's width through a simple
 * perspective, and both drawing and hit testing use them. drawItem paints each item's cached flat
 * face from faceOf in thin strips. Touches move m_offset freely while dragging, and settle then
 * rounds it to the nearest item.
 */
#include "platform/ui/CoverFlowView.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

namespace {

constexpr double kSideAngle = std::numbers::pi / 3; // 60 degrees
constexpr double kEyeDistance = 500; // points between the viewer and the centred item
// Horizontal distance in points a touch must move before it counts as a drag instead of a tap.
constexpr double kTapSlop = 8;

} // namespace

CoverFlowView::CoverFlowView(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::black());
}

void CoverFlowView::setItemSize(Size size)
{
    m_itemSize = size;
    // Existing image views are resized too; the cached faces rebuild in faceOf, since it compares
    // their size.
    for (const auto& item : m_items)
        item->setFrame({ 0, 0, size.width, size.height });
    setNeedsDisplay();
}

void CoverFlowView::setNumberOfItems(int count)
{
    m_items.clear();
    m_faces.clear();
    // A negative count leaves no items.
    for (int i = 0; i < std::max(count, 0); ++i) {
        auto item = std::make_shared<ImageView>(Rect { 0, 0, m_itemSize.width, m_itemSize.height });
        item->setContentMode(ContentMode::ScaleAspectFill);
        m_items.push_back(std::move(item));
    }
    // Keeps the offset inside the new item range: offset 7.3 with count 5 becomes 4, and count 0
    // or 1 gives 0.
    m_offset = std::clamp(m_offset, 0.0, std::max(0.0, double(count - 1)));
    setNeedsDisplay();
}

std::shared_ptr<ImageView> CoverFlowView::itemView(int index) const
{
    // Placeholder indexes -1 and count land here and get nullptr, so their face shows only the
    // item background.
    return index >= 0 && index < numberOfItems() ? m_items[std::size_t(index)] : nullptr;
}

int CoverFlowView::currentItemIndex() const
{
    if (m_items.empty())
        return -1;
    // lround rounds halves away from zero, so 2.5 gives 3; a drag overshoot of -0.4 rounds to 0,
    // and the clamp keeps the result in range.
    return std::clamp(int(std::lround(m_offset)), 0, numberOfItems() - 1);
}

void CoverFlowView::scrollToItemAtIndex(int index)
{
    if (m_items.empty())
        return;
    // The offset jumps straight to a whole index, with no animation in this code.
    m_offset = std::clamp(index, 0, numberOfItems() - 1);
    setNeedsDisplay();
}

CoverFlowView::Placement CoverFlowView::placementOf(int index) const
{
    // d is the signed distance in items from the offset. With w = 160 and offset 0: index 0 gives
    // x 0, angle 0, depth 0; index 3 gives turned 1, x = 120 + 2 × 48 = 216, angle pi/3, depth 48.
    const double d = index - m_offset;
    const double turned = std::clamp(d, -1.0, 1.0);
    const double w = m_itemSize.width;
    // The centred item moves out to its side's stack over one step; beyond, items stack
    // closer together.
    double x = turned * w * 0.75;
    if (std::abs(d) > 1)
        x += (d - turned) * w * 0.3;
    return { bounds().midX() + x, turned * kSideAngle, std::abs(turned) * w * 0.3 };
}

double CoverFlowView::projectedScale(const Placement& p, double u) const
{
    // The edge nearer the centre turns towards the viewer.
    const double z = p.depth + (u - 0.5) * m_itemSize.width * std::sin(p.angle);
    // z 0 gives scale 1. On a right-hand item (angle pi/3, depth 48, w 160), u = 0 gives z ≈ -21.3
    // and scale ≈ 1.04, while u = 1 gives z ≈ 117.3 and scale ≈ 0.81.
    return kEyeDistance / (kEyeDistance + z);
}

double CoverFlowView::projectedX(const Placement& p, double u) const
{
    // The offset from centerX is foreshortened by cos(angle), which is 0.5 for a side item, and
    // then scaled by perspective.
    return p.centerX + (u - 0.5) * m_itemSize.width * std::cos(p.angle) * projectedScale(p, u);
}

std::pair<double, double> CoverFlowView::horizontalExtentOfItem(int index) const
{
    const auto p = placementOf(index);
    const double a = projectedX(p, 0), b = projectedX(p, 1);
    return { std::min(a, b), std::max(a, b) };
}

int CoverFlowView::indexOfItemAtPoint(Point point) const
{
    // Allows 20% beyond half the unturned height, because the edge nearer the viewer is drawn
    // taller. With h = 120 the limit is 72 points.
    if (std::abs(point.y - bounds().midY()) > m_itemSize.height / 2 * 1.2)
        return -1;
    std::vector<int> order;
    for (int i = 0; i < numberOfItems(); ++i)
        order.push_back(i);
    // Nearest to the offset first, the reverse of the paint order in draw, so the item drawn on
    // top wins an overlap. Placeholders are not tested, so they give -1.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return std::abs(a - m_offset) < std::abs(b - m_offset); });
    for (int i : order) {
        const auto [left, right] = horizontalExtentOfItem(i);
        if (point.x >= left && point.x <= right)
            return i;
    }
    return -1;
}

cairo_surface_t* CoverFlowView::faceOf(int index, double scale) const
{
    const double w = m_itemSize.width, h = m_itemSize.height;
    const auto item = itemView(index);
    const auto image = item ? item->image() : nullptr;
    // operator[] creates an empty Face on first use, placeholders included.
    auto& face = m_faces[index];
    // The cache is reused only if the image handle (compared with ==), the size, the scale and
    // each background component all match.
    const bool current = face.surface && face.image == image && face.size.width == w && face.size.height == h && face.scale == scale
        && face.background.red == m_itemBackground.red && face.background.green == m_itemBackground.green
        && face.background.blue == m_itemBackground.blue && face.background.alpha == m_itemBackground.alpha;
    if (current)
        return face.surface.get();
    // Sized in device pixels and rounded up: 160 points at scale 1.5 gives 240 pixels, and 160.5
    // gives 241.
    cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(w * scale)), int(std::ceil(h * scale)));
    cairo_surface_set_device_scale(flat, scale, scale);
    cairo_t* fc = cairo_create(flat);
    GraphicsContext g(fc, scale);
    // The background goes down first, so a transparent image shows the item colour behind it.
    g.fillRect({ 0, 0, w, h }, m_itemBackground);
    if (image) {
        // Aspect fill can overflow the item rectangle, so the image is clipped to it.
        cairo_rectangle(fc, 0, 0, w, h);
        cairo_clip(fc);
        g.drawImage(*image, { 0, 0, w, h }, ContentMode::ScaleAspectFill);
    }
    cairo_destroy(fc);
    // Assigning the Face releases any previous surface. The returned pointer stays valid until
    // this index's face is rebuilt or setNumberOfItems clears the cache.
    face = Face { image, m_itemSize, scale, m_itemBackground, std::unique_ptr<cairo_surface_t, SurfaceRelease>(flat) };
    return flat;
}

void CoverFlowView::drawItem(cairo_t* cr, int index, double scale) const
{
    const double w = m_itemSize.width, h = m_itemSize.height;
    // A zero or negative item size draws nothing; the later step divides by w.
    if (w <= 0 || h <= 0)
        return;
    // The item's flat picture drawn again in thin upright strips, each scaled by its own
    // depth: Cairo has no perspective transform.
    cairo_surface_t* flat = faceOf(index, scale);
    const auto p = placementOf(index);
    // Strips of about two points: narrow enough that no step in height shows.
    const int strips = std::max(2, int(std::ceil(std::abs(projectedX(p, 1) - projectedX(p, 0)) / 2)));
    // Darkening alpha: 0 at the centre, 0.25 one step away, and 0.5 from two steps out.
    const double dim = std::min(std::abs(index - m_offset), 2.0) * 0.25;
    for (int k = 0; k < strips; ++k) {
        const double u0 = double(k) / strips, u1 = double(k + 1) / strips;
        const double x0 = projectedX(p, u0), x1 = projectedX(p, u1);
        // Each strip takes the perspective scale at its middle for its height and is centred on
        // the view's middle.
        const double s = projectedScale(p, (u0 + u1) / 2);
        const double left = std::min(x0, x1), width = std::abs(x1 - x0);
        const double top = bounds().midY() - h * s / 2;
        cairo_save(cr);
        // Whole-pixel strips that overlap by a pixel: soft strip edges would add up to
        // seams.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // The extra 1/scale is one device pixel of overlap with the next strip.
        cairo_rectangle(cr, left, top, width + 1.0 / scale, h * s);
        cairo_clip(cr);
        cairo_translate(cr, left, top);
        // Stretches the strip's slice of the face, (u1 − u0) × w points, to its projected width,
        // and scales it vertically by s.
        cairo_scale(cr, width / ((u1 - u0) * w), s);
        // Shifts the face so the slice starting at u0 lands at the strip's left edge.
        cairo_set_source_surface(cr, flat, -u0 * w, 0);
        // Bilinear: the default filter boxes every shrunk strip, several times the cost.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        // Restore drops this strip's clip, transform, antialias setting and source before the next
        // strip.
        cairo_restore(cr);
    }
    // Items further from the centre darken; one shade over the whole item, since strips
    // that overlap would show their seams through a translucent paint.
    if (dim > 0) {
        const double midY = bounds().midY();
        const double left = projectedX(p, 0), right = projectedX(p, 1);
        const double leftHalf = h * projectedScale(p, 0) / 2, rightHalf = h * projectedScale(p, 1) / 2;
        // A trapezoid through both projected edges at their own heights, the outline the strips
        // cover.
        cairo_move_to(cr, left, midY - leftHalf);
        cairo_line_to(cr, right, midY - rightHalf);
        cairo_line_to(cr, right, midY + rightHalf);
        cairo_line_to(cr, left, midY + leftHalf);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, dim);
        cairo_fill(cr);
    }
}

void CoverFlowView::draw(GraphicsContext& g, Rect) const
{
    g.fillRect(bounds(), backgroundColor());
    // Placeholders at -1 and count, then the items from the outside in.
    std::vector<int> order;
    // Includes placeholders -1 and count.
    for (int i = -1; i <= numberOfItems(); ++i)
        order.push_back(i);
    // Farthest first, so nearer items paint over farther ones. With offset 1 and 3 items the order
    // is -1, 3, 0, 2, 1, because stable_sort keeps lower indexes first on a tie.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return std::abs(a - m_offset) > std::abs(b - m_offset); });
    for (int i : order)
        drawItem(g.cairo(), i, g.scale());
}

void CoverFlowView::touchesBegan(const Touch& touch)
{
    m_touchStart = touch.locationInView(this);
    // Drags are measured from where the touch began, against the offset it had then.
    m_offsetAtTouchStart = m_offset;
    m_dragged = false;
}

void CoverFlowView::touchesMoved(const Touch& touch)
{
    const Point location = touch.locationInView(this);
    const double dx = location.x - m_touchStart.x;
    // Until the touch moves 8 points sideways it stays a tap. Once it is a drag, every move
    // updates the offset, even back inside the slop.
    if (!m_dragged && std::abs(dx) < kTapSlop)
        return;
    m_dragged = true;
    // Matches the 0.3 × w spacing of the stacked items, so w = 160 gives 48 points per item and a
    // 96-point drag left moves the offset by +2. The floor of 1 avoids dividing by a zero width.
    const double step = std::max(1.0, m_itemSize.width * 0.3);
    // Allows 0.4 of an item of overshoot at either end, which still rounds to the first or last
    // item. With no items the range is [-0.4, 0].
    m_offset = std::clamp(m_offsetAtTouchStart - dx / step, -0.4, std::max(0.0, numberOfItems() - 0.6));
    setNeedsDisplay();
}

void CoverFlowView::touchesEnded(const Touch& touch)
{
    if (m_dragged) {
        settle();
        return;
    }
    const int index = indexOfItemAtPoint(touch.locationInView(this));
    if (index < 0)
        return;
    // A tap on the centred item selects it; a tap on any other item scrolls to it and reports that
    // scrolling ended.
    if (index == currentItemIndex()) {
        if (m_didSelectItem)
            m_didSelectItem(index);
        return;
    }
    scrollToItemAtIndex(index);
    if (m_didEndScrolling)
        m_didEndScrolling(index);
}

void CoverFlowView::touchesCancelled(const Touch&)
{
    // A cancelled tap does nothing.
    if (m_dragged)
        settle();
}

void CoverFlowView::settle()
{
    m_dragged = false;
    // Snaps to the nearest item. The handler is not called with no items, where the index would be
    // -1.
    scrollToItemAtIndex(currentItemIndex());
    if (m_didEndScrolling && !m_items.empty())
        m_didEndScrolling(currentItemIndex());
}

} // namespace platform::ui
