#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::ui {

// A carousel of pictures in a cover-flow arrangement: the centred item faces the viewer,
// the others stand turned away on either side, drawn in perspective. Dragging sideways
// scrolls and settles on the nearest item; a tap on a side item brings it to the centre,
// a tap on the centred one selects it. A placeholder stands before the first item and
// after the last. Each item's picture comes from an image view the carousel owns (not
// in the view tree), so a loader can fill it; call setNeedsDisplay when one changes.
class CoverFlowView : public View {
public:
    explicit CoverFlowView(Rect frame = {});

    Size itemSize() const { return m_itemSize; }
    void setItemSize(Size);
    int numberOfItems() const { return int(m_items.size()); }
    // Replaces the items by `count` empty ones.
    void setNumberOfItems(int count);
    std::shared_ptr<ImageView> itemView(int index) const;
    Color itemBackgroundColor() const { return m_itemBackground; }
    void setItemBackgroundColor(Color color) { m_itemBackground = color; setNeedsDisplay(); }

    // The item at the centre (the nearest one while dragging).
    int currentItemIndex() const;
    double scrollOffset() const { return m_offset; }
    void scrollToItemAtIndex(int index);

    // Told when scrolling stops (the index of the centred item) and when the centred item
    // is tapped.
    void setDidEndScrolling(std::function<void(int)> handler) { m_didEndScrolling = std::move(handler); }
    void setDidSelectItem(std::function<void(int)> handler) { m_didSelectItem = std::move(handler); }

    // The item drawn at a point (front-most first), -1 for none or a placeholder.
    int indexOfItemAtPoint(Point) const;
    // The horizontal span an item covers on screen (for tests and hit testing).
    std::pair<double, double> horizontalExtentOfItem(int index) const;

    void draw(GraphicsContext&, Rect dirty) const override;
    void touchesBegan(const Touch&) override;
    void touchesMoved(const Touch&) override;
    void touchesEnded(const Touch&) override;
    void touchesCancelled(const Touch&) override;

private:
    struct Placement {
        double centerX;
        double angle; // radians, turned about the vertical axis
        double depth; // pushed back, in points
    };
    Placement placementOf(int index) const;
    double projectedX(const Placement&, double u) const;
    double projectedScale(const Placement&, double u) const;
    void drawItem(cairo_t*, int index, double scale) const;
    // The item's picture drawn flat at the item's size, made again only when its picture,
    // size or scale changes.
    cairo_surface_t* faceOf(int index, double scale) const;
    void settle();

    std::vector<std::shared_ptr<ImageView>> m_items;
    Size m_itemSize { 160, 120 };
    Color m_itemBackground { Color::lightGrey() };
    double m_offset { 0 };
    Point m_touchStart;
    double m_offsetAtTouchStart { 0 };
    bool m_dragged { false };
    std::function<void(int)> m_didEndScrolling;
    std::function<void(int)> m_didSelectItem;

    struct SurfaceRelease {
        void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    };
    struct Face {
        Image::Pointer image;
        Size size;
        double scale { 0 };
        Color background;
        std::unique_ptr<cairo_surface_t, SurfaceRelease> surface;
    };
    mutable std::map<int, Face> m_faces;
};

} // namespace platform::ui
