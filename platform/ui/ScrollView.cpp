/*
 * Scrolling moves the view's bounds origin, so every change goes through setContentOffset, which
 * then tells subclasses and the delegate. A pan recognizer, made on first use, drives handlePan:
 * it rubber-bands the offset while dragging and hands off to glideTo on release. glideTo steps the
 * offset on a repeating main-run-loop timer; deceleration and animated scrolls both use it and are
 * told apart by m_decelerating and m_animatingScroll. Those flags, with tracking and dragging,
 * hold back keepOffsetInsideContent and the indicator timer. RefreshControl works by growing and
 * shrinking the scroll view's top inset.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/Control.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/RefreshControl.h"

#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {
// About one frame at 60 per second; glideTo divides durations by it to get a step count.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);
constexpr double kDecelerationSeconds = 0.5;
constexpr double kScrollAnimationSeconds = 0.3;
// Compared with the length of the velocity vector; a slower release glides only when the offset is
// past an edge.
constexpr double kMinimumGlideSpeed = 50; // points per second
// How long the indicators stay after the content stops.
constexpr auto kIndicatorLinger = std::chrono::milliseconds(600);
constexpr double kIndicatorThickness = 3;
constexpr double kIndicatorInset = 2;
} // namespace

ScrollView::ScrollView(Rect frame)
    : View(frame)
{
    setClipsToBounds(true);
}

ScrollView::~ScrollView() = default;

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer()
{
    // The closures hold only a weak reference, so the view must already be owned by a shared_ptr
    // for them to reach it.
    if (!m_pan) {
        std::weak_ptr<View> weak = weak_from_this();
        m_pan = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& recognizer) {
            if (auto self = std::static_pointer_cast<ScrollView>(weak.lock()))
                self->handlePan(static_cast<PanGestureRecognizer&>(recognizer));
        });
        // A drag that starts on a control scrolls only along an axis this view scrolls;
        // across it the control keeps the drag (a slider in a list).
        m_pan->setShouldBegin([weak](const Touch& first, Point translation) {
            auto self = std::static_pointer_cast<ScrollView>(weak.lock());
            auto touched = first.view.lock();
            auto* control = dynamic_cast<Control*>(touched.get());
            // With no control under the first touch, or with the view gone, the pan may always
            // begin.
            if (!self || !control)
                return true;
            if (!control->yieldsDragToScrollView(translation))
                return false;
            // The dominant axis decides, and ties count as vertical: a mostly vertical drag begins
            // only if this view scrolls vertically.
            return std::abs(translation.y) >= std::abs(translation.x) ? self->scrollsVertically() : self->scrollsHorizontally();
        });
        addGestureRecognizer(m_pan);
    }
    return m_pan;
}

bool ScrollView::scrollsVertically() const { return m_alwaysBounceVertical || m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height(); }

bool ScrollView::scrollsHorizontally() const { return m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width(); }

bool ScrollView::canScrollBy(Point delta) const
{
    if (!m_scrollEnabled)
        return false;
    const Point offset = contentOffset();
    // Compares clamped offsets, so a rubber-banded offset counts as its edge. At the end of the
    // content, any further delta towards the end leaves both sides equal and reports false.
    return clampOffset({ offset.x + delta.x, offset.y + delta.y }) != clampOffset(offset);
}

bool ScrollView::scrollBy(Point delta)
{
    if (!canScrollBy(delta))
        return false;
    const auto keep = shared_from_this();
    stopGliding();
    const Point offset = clampOffset(contentOffset());
    setContentOffset(clampOffset({ offset.x + delta.x, offset.y + delta.y }));
    flashScrollIndicators();
    return true;
}

void ScrollView::flashScrollIndicators()
{
    if (!m_indicatorsVisible)
        setNeedsDisplay();
    m_indicatorsVisible = true;
    // One timer per pause, not a repeating one: an idle list costs no wake-ups.
    std::weak_ptr<View> weak = weak_from_this();
    // The timer hides the indicators only if nothing is moving when it fires; handlePan and
    // glideTo flash again once motion ends, which starts a new wait.
    m_indicatorTimer = Timer(RunLoop::main(), kIndicatorLinger, Timer::Repeats::No, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->m_dragging || self->m_decelerating)
            return;
        self->m_indicatorsVisible = false;
        self->setNeedsDisplay();
    });
}

std::optional<Rect> ScrollView::verticalScrollIndicatorFrame() const
{
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    if (!m_showsVerticalScrollIndicator || max.y <= min.y)
        return std::nullopt;
    const Rect b = bounds();
    const EdgeInsets insets = m_scrollIndicatorInsets;
    // The track is the bounds length minus the indicator insets and a 2-point gap at each end, and
    // never negative.
    const double track = std::max(0.0, b.height() - insets.top - insets.bottom - 2 * kIndicatorInset);
    // The bar's length is the visible share of the track, at least 24 points and never longer than
    // the track. Example: height 568, scroll range 1000, no insets gives track 564 and length 564
    // * 568 / 1568 = 204.3.
    const double length = std::min(track, std::max(24.0, track * b.height() / (b.height() + max.y - min.y)));
    // Clamped so a rubber band cannot push the bar off the track. At offset 500 of 1000, the bar's
    // top sits at 2 + 0.5 * (564 - 204.3) = 181.9.
    const double progress = std::clamp((b.y() - min.y) / (max.y - min.y), 0.0, 1.0);
    return Rect { b.maxX() - insets.right - kIndicatorInset - kIndicatorThickness, b.y() + insets.top + kIndicatorInset + progress * (track - length), kIndicatorThickness,
        length };
}

std::optional<Rect> ScrollView::horizontalScrollIndicatorFrame() const
{
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    if (!m_showsHorizontalScrollIndicator || max.x <= min.x)
        return std::nullopt;
    const Rect b = bounds();
    const EdgeInsets insets = m_scrollIndicatorInsets;
    const double track = std::max(0.0, b.width() - insets.left - insets.right - 2 * kIndicatorInset);
    const double length = std::min(track, std::max(24.0, track * b.width() / (b.width() + max.x - min.x)));
    const double progress = std::clamp((b.x() - min.x) / (max.x - min.x), 0.0, 1.0);
    return Rect { b.x() + insets.left + kIndicatorInset + progress * (track - length), b.maxY() - insets.bottom - kIndicatorInset - kIndicatorThickness, length,
        kIndicatorThickness };
}

void ScrollView::drawOverSubviews(GraphicsContext& g, Rect) const
{
    if (!m_indicatorsVisible)
        return;
    const Color color = Color::black().withAlpha(0.35);
    if (auto vertical = verticalScrollIndicatorFrame())
        g.fillRoundedRect(*vertical, kIndicatorThickness / 2, color);
    if (auto horizontal = horizontalScrollIndicatorFrame())
        g.fillRoundedRect(*horizontal, kIndicatorThickness / 2, color);
}

void ScrollView::didMoveToWindow()
{
    // The pan is made once the view is shared, which it is when it reaches a window.
    if (window())
        panGestureRecognizer();
}

void ScrollView::setContentSize(Size size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    // Pulls the offset back at once if the content shrank below it.
    keepOffsetInsideContent();
    setNeedsLayout();
}

void ScrollView::keepOffsetInsideContent()
{
    // The content shrank, or the view grew, while it was scrolled towards the end (a grid
    // made wider holds more items a row and grows shorter): an offset past the end would
    // show nothing at all. A finger or a glide brings it back by itself, and the start is
    // left alone, where a refresh holds it.
    if (m_tracking || m_dragging || m_decelerating || m_animatingScroll)
        return;
    const Point offset = contentOffset();
    const Point end = maximumContentOffset();
    // Only the end is clamped, so an offset above the minimum, such as one held by a refresh,
    // stays. Example: content 800, view 568, offset 400 gives an end of 232, and the offset moves
    // there.
    const Point inside { std::min(offset.x, end.x), std::min(offset.y, end.y) };
    if (inside != offset)
        setContentOffset(inside);
}

void ScrollView::setContentInset(EdgeInsets inset)
{
    if (inset == m_contentInset)
        return;
    // Exact comparison: only an offset resting precisely at the old top inset counts as at the
    // top.
    const bool wasAtTop = contentOffset().y == -m_contentInset.top;
    m_contentInset = inset;
    // Resting at the top follows the inset, as the pull-to-refresh space appears.
    if (wasAtTop && !m_dragging)
        setContentOffset({ contentOffset().x, -inset.top });
}

Point ScrollView::minimumContentOffset() const { return { -m_contentInset.left, -m_contentInset.top }; }

Point ScrollView::maximumContentOffset() const
{
    const Point min = minimumContentOffset();
    const Size size = bounds().size;
    // Never below the minimum, so content shorter than the view has one resting offset. Example:
    // content 1000 high in a view 568 high gives a maximum y of 432.
    return { std::max(min.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(min.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

Point ScrollView::clampOffset(Point p) const
{
    const Point min = minimumContentOffset();
    const Point max = maximumContentOffset();
    return { std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y) };
}

Point ScrollView::rubberBand(Point p) const
{
    if (!m_bounces)
        return clampOffset(p);
    // Past an edge the content follows the finger at half speed.
    const Point c = clampOffset(p);
    // Example: pulled to y = -100 with a minimum of 0, the content shows at -50.
    return { c.x + (p.x - c.x) / 2, c.y + (p.y - c.y) / 2 };
}

void ScrollView::setContentOffset(Point offset)
{
    if (offset == contentOffset())
        return;
    setBounds({ offset, bounds().size });
    contentOffsetDidChange();
    notifyDidScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    if (!animated) {
        stopGliding();
        setContentOffset(offset);
        return;
    }
    // Animated scrolls share the glide timer but end with scrollViewDidEndScrollingAnimation
    // instead of the deceleration callback.
    glideTo(offset, kScrollAnimationSeconds, false);
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated)
{
    Point offset = contentOffset();
    const Rect visible = bounds();
    // Moves only as far as needed on each axis. Example: with y 0 to 568 showing and a rect at y
    // 600 to 644, the offset becomes 644 - 568 = 76, then it is clamped to the content.
    if (rect.minY() < visible.minY())
        offset.y = rect.minY();
    else if (rect.maxY() > visible.maxY())
        offset.y = rect.maxY() - visible.height();
    if (rect.minX() < visible.minX())
        offset.x = rect.minX();
    else if (rect.maxX() > visible.maxX())
        offset.x = rect.maxX() - visible.width();
    setContentOffset(clampOffset(offset), animated);
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    // This also creates the recognizer if it does not exist yet.
    panGestureRecognizer()->setEnabled(enabled);
}

void ScrollView::setRefreshControl(std::shared_ptr<RefreshControl> control)
{
    if (m_refreshControl)
        m_refreshControl->removeFromSuperview();
    m_refreshControl = std::move(control);
    if (m_refreshControl) {
        // Index 0 puts the control behind the content views; vertical bounce is turned on so that
        // even short content can be pulled.
        insertSubviewAtIndex(m_refreshControl, 0);
        m_alwaysBounceVertical = true;
    }
    setNeedsLayout();
}

void ScrollView::layoutSubviews()
{
    keepOffsetInsideContent();
    if (m_refreshControl)
        m_refreshControl->setFrame({ 0, -RefreshControl::kThreshold, bounds().width(), RefreshControl::kThreshold });
}

void ScrollView::contentOffsetDidChange() {}

void ScrollView::notifyDidScroll()
{
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
}

void ScrollView::touchesBegan(const Touch& touch)
{
    m_tracking = true;
    // A touch stops a glide where it is.
    if (m_decelerating)
        stopGliding();
    View::touchesBegan(touch);
}

void ScrollView::touchesEnded(const Touch& touch)
{
    m_tracking = false;
    View::touchesEnded(touch);
}

void ScrollView::touchesCancelled(const Touch& touch)
{
    // If the pan already took over the touch, the view stays tracking until the pan ends.
    m_tracking = m_dragging;
    View::touchesCancelled(touch);
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    // Keeps the view alive through delegate callbacks that might release it.
    const auto keep = shared_from_this();
    const auto delegate = m_delegate.lock();
    switch (pan.state()) {
    case GestureRecognizer::State::Began:
        stopGliding();
        m_tracking = true;
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        if (delegate)
            delegate->scrollViewWillBeginDragging(*this);
        [[fallthrough]];
    case GestureRecognizer::State::Changed: {
        flashScrollIndicators();
        const Point t = pan.translationInView(this);
        // An axis the content does not exceed keeps its current offset; the vertical axis also
        // moves when always-bounce is on.
        const bool vertical = m_alwaysBounceVertical || m_contentSize.height > bounds().height();
        const bool horizontal = m_contentSize.width > bounds().width();
        Point target { horizontal ? m_dragStartOffset.x - t.x : contentOffset().x, vertical ? m_dragStartOffset.y - t.y : contentOffset().y };
        setContentOffset(rubberBand(target));
        break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
        m_dragging = false;
        m_tracking = false;
        flashScrollIndicators();
        // The content was pulled further than the control's height beyond the top inset. This runs
        // before the clamp below, so the grown inset becomes the new resting place and the glide
        // settles with the control showing.
        if (m_refreshControl && !m_refreshControl->refreshing() && contentOffset().y < -m_contentInset.top - RefreshControl::kThreshold) {
            m_refreshControl->beginRefreshing();
            m_refreshControl->sendActionsForControlEvents(ControlEventValueChanged);
        }
        const Point velocity = pan.velocityInView(this);
        const Point clamped = clampOffset(contentOffset());
        const bool outside = clamped != contentOffset();
        // A cancelled pan never glides on speed alone, only to bring an out-of-bounds offset back.
        const bool fast = std::hypot(velocity.x, velocity.y) >= kMinimumGlideSpeed && pan.state() == GestureRecognizer::State::Ended;
        const bool willDecelerate = outside || fast;
        if (delegate)
            delegate->scrollViewDidEndDragging(*this, willDecelerate);
        if (willDecelerate) {
            // Throws the offset 0.3 seconds of release velocity further, clamped to the content:
            // an upward flick at 1000 points per second carries it 300 points towards the end.
            const Point target = clampOffset({ contentOffset().x - velocity.x * 0.3, contentOffset().y - velocity.y * 0.3 });
            if (delegate)
                delegate->scrollViewWillBeginDecelerating(*this);
            // A release outside the content ignores the throw and springs back to the nearest
            // edge.
            glideTo(outside ? clamped : target, kDecelerationSeconds, true);
        }
        break;
    }
    default:
        break;
    }
}

void ScrollView::glideTo(Point target, double seconds, bool fromDeceleration)
{
    stopGliding();
    m_glideFrom = contentOffset();
    m_glideTo = target;
    m_glideStep = 0;
    // Always at least one step. Example: 0.3 seconds at 16 ms gives 18 steps, and 0.5 seconds
    // gives 31.
    m_glideSteps = std::max(1, static_cast<int>(seconds / std::chrono::duration<double>(kFrameInterval).count()));
    m_decelerating = fromDeceleration;
    m_animatingScroll = !fromDeceleration;
    std::weak_ptr<View> weak = weak_from_this();
    m_glideTimer = Timer(RunLoop::main(), kFrameInterval, Timer::Repeats::Yes, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self)
            return;
        ++self->m_glideStep;
        const double t = std::min(1.0, double(self->m_glideStep) / self->m_glideSteps);
        // Ease-out curve: halfway through the steps, the offset has covered three quarters of the
        // distance.
        const double eased = 1 - (1 - t) * (1 - t);
        const Point a = self->m_glideFrom;
        const Point b = self->m_glideTo;
        self->setContentOffset({ a.x + (b.x - a.x) * eased, a.y + (b.y - a.y) * eased });
        if (t < 1)
            return;
        // On the last step the timer stops itself, the flags are cleared, and the delegate hears
        // which kind of glide ended.
        self->m_glideTimer.invalidate();
        self->flashScrollIndicators();
        const bool deceleration = self->m_decelerating;
        self->m_decelerating = false;
        self->m_animatingScroll = false;
        if (auto delegate = self->m_delegate.lock()) {
            if (deceleration)
                delegate->scrollViewDidEndDecelerating(*self);
            else
                delegate->scrollViewDidEndScrollingAnimation(*self);
        }
    });
}

void ScrollView::stopGliding()
{
    // Sends no delegate callback, so a glide that is cut off never reports its end.
    m_glideTimer.invalidate();
    m_decelerating = false;
    m_animatingScroll = false;
}

RefreshControl::RefreshControl()
    : Control(Rect { 0, 0, 320, kThreshold })
{
}

void RefreshControl::beginRefreshing()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    // Only when the superview is a scroll view: its top inset grows by the control's height so the
    // control stays in view.
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(superview())) {
        EdgeInsets inset = scroll->contentInset();
        inset.top += kThreshold;
        scroll->setContentInset(inset);
    }
    setNeedsDisplay();
}

void RefreshControl::endRefreshing()
{
    if (!m_refreshing)
        return;
    m_refreshing = false;
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(superview())) {
        EdgeInsets inset = scroll->contentInset();
        // Removes the added space without ever leaving a negative top inset; a view resting at the
        // top moves back with it through setContentInset.
        inset.top = std::max(0.0, inset.top - kThreshold);
        scroll->setContentInset(inset);
    }
    setNeedsDisplay();
}

void RefreshControl::draw(GraphicsContext& g, Rect) const
{
    const Rect b = bounds();
    const Rect dot { b.midX() - 10, b.midY() - 10, 20, 20 };
    if (m_refreshing)
        g.strokeRoundedRect(dot, 10, m_tint, 3);
    else
        g.fillEllipse(dot, m_tint.withAlpha(0.6));
}

void ScrollView::describeAccessibility(AccessibilityDescription& d) const
{
    d.role = AccessibilityRole::ScrollPane;
}

} // namespace platform::ui
