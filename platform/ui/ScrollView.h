#pragma once

#include "platform/foundation/Timer.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace platform::ui {

class PanGestureRecognizer;
class RefreshControl;

// A view whose content is larger than itself: the bounds origin is the content
// offset. A pan drags the content (with a rubber band past the edges when bouncing),
// and a release with speed glides on (decelerating) on the run loop's clock, stepping
// the offset so the delegate hears every move. tracking / dragging / decelerating tell
// whether it is moving.
class ScrollView : public View {
public:
    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point);
    void setContentOffset(Point, bool animated);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(EdgeInsets);
    EdgeInsets scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(EdgeInsets v) { m_scrollIndicatorInsets = v; }
    void scrollRectToVisible(Rect, bool animated);
    // The offsets the content may rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    // Wheel, touchpad and keyboard scrolling: moves the offset by delta (points, positive
    // towards the end of the content), clamped to the content; returns whether it moved.
    bool canScrollBy(Point delta) const;
    bool scrollBy(Point delta);
    // Whether the content is larger than the view along an axis (or bounces anyway).
    bool scrollsVertically() const;
    bool scrollsHorizontally() const;

    bool scrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool);
    bool bounces() const { return m_bounces; }
    void setBounces(bool v) { m_bounces = v; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool v) { m_alwaysBounceVertical = v; }
    bool pagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool v) { m_pagingEnabled = v; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool v) { m_showsVerticalScrollIndicator = v; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool v) { m_showsHorizontalScrollIndicator = v; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool v) { m_scrollsToTop = v; }

    bool tracking() const { return m_tracking; }
    bool dragging() const { return m_dragging; }
    bool decelerating() const { return m_decelerating; }

    std::weak_ptr<ScrollViewDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer();

    // The pull-to-refresh control placed above the content, if any.
    std::shared_ptr<RefreshControl> refreshControl() const { return m_refreshControl; }
    void setRefreshControl(std::shared_ptr<RefreshControl>);

    void didMoveToWindow() override;
    void touchesBegan(const Touch&) override;
    void touchesEnded(const Touch&) override;
    void touchesCancelled(const Touch&) override;
    void layoutSubviews() override;
    void drawOverSubviews(GraphicsContext&, Rect dirty) const override;

    // Shows the scroll indicators for a moment (they show while the content moves).
    void flashScrollIndicators();
    bool scrollIndicatorsVisible() const { return m_indicatorsVisible; }
    // Where the indicators are drawn (in bounds coordinates), inside the indicator insets;
    // nothing when the content does not scroll along that axis or the indicator is off.
    std::optional<Rect> verticalScrollIndicatorFrame() const;
    std::optional<Rect> horizontalScrollIndicatorFrame() const;

protected:
    // Subclasses hear every change of offset (tables lay out their rows).
    virtual void contentOffsetDidChange();

protected:
    void describeAccessibility(AccessibilityDescription&) const override;

private:
    void handlePan(PanGestureRecognizer&);
    void glideTo(Point target, double seconds, bool fromDeceleration);
    void stopGliding();
    Point clampOffset(Point) const;
    // Brings an offset left past the end of the content back to it.
    void keepOffsetInsideContent();
    Point rubberBand(Point) const;
    void notifyDidScroll();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_scrollIndicatorInsets;
    bool m_scrollEnabled { true };
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_pagingEnabled { false };
    bool m_showsVerticalScrollIndicator { true };
    bool m_showsHorizontalScrollIndicator { true };
    bool m_scrollsToTop { true };
    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_animatingScroll { false };
    Point m_dragStartOffset;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<RefreshControl> m_refreshControl;
    Timer m_glideTimer;
    Timer m_indicatorTimer;
    bool m_indicatorsVisible { false };
    Point m_glideFrom;
    Point m_glideTo;
    int m_glideStep { 0 };
    int m_glideSteps { 0 };
};

} // namespace platform::ui
