#include "platform/ui/Window.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::ui {

namespace {
std::weak_ptr<Window> g_keyWindow;
// Two taps closer than this in time and space make a double tap.
constexpr auto kMultiTapInterval = std::chrono::milliseconds(350);
constexpr double kMultiTapDistance = 25;
} // namespace

Window::Window(Rect frame)
    : View(frame)
{
    setBackgroundColor(Color::black());
}

Window::~Window() = default;

std::shared_ptr<Window> Window::keyWindow() { return g_keyWindow.lock(); }

void Window::makeKeyAndVisible()
{
    g_keyWindow = std::static_pointer_cast<Window>(shared_from_this());
    setHidden(false);
    if (m_rootViewController) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
    dialogsDidChange();
    setNeedsFullRedraw();
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller)
{
    const bool visible = keyWindow().get() == this;
    if (m_rootViewController) {
        if (visible)
            m_rootViewController->beginAppearanceTransition(false, false);
        if (m_rootViewController->isViewLoaded())
            m_rootViewController->view()->removeFromSuperview();
        if (visible)
            m_rootViewController->endAppearanceTransition();
    }
    m_rootViewController = std::move(controller);
    if (!m_rootViewController)
        return;
    auto view = m_rootViewController->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    insertSubviewAtIndex(view, 0);
    if (visible) {
        m_rootViewController->beginAppearanceTransition(true, false);
        m_rootViewController->endAppearanceTransition();
    }
}

void Window::addContentView(std::shared_ptr<View> view)
{
    // Presented screens go above everything but the alert overlays.
    std::size_t index = subviews().size();
    for (std::size_t i = 0; i < subviews().size(); ++i)
        if (std::find(m_dialogOverlays.begin(), m_dialogOverlays.end(), subviews()[i]) != m_dialogOverlays.end()) {
            index = i;
            break;
        }
    insertSubviewAtIndex(std::move(view), index);
}

void Window::setFrame(Rect frame) { View::setFrame(frame); }

// Damage -----------------------------------------------------------------------------

void Window::addDamage(Rect rect)
{
    rect = rect.intersection(bounds());
    if (rect.isEmpty())
        return;
    // Merge with an overlapping area so a list of small changes stays short.
    for (auto& existing : m_damage) {
        if (existing.intersects(rect) || existing.united(rect).width() * existing.united(rect).height() <= (existing.width() * existing.height() + rect.width() * rect.height()) * 1.2) {
            existing = existing.united(rect);
            return;
        }
    }
    m_damage.push_back(rect);
    if (m_damage.size() > 16) {
        Rect all;
        for (const auto& r : m_damage)
            all = all.united(r);
        m_damage = { all };
    }
}

std::vector<Rect> Window::takeDamage()
{
    std::vector<Rect> damage;
    damage.swap(m_damage);
    return damage;
}

// Focus ------------------------------------------------------------------------------

bool Window::makeFirstResponder(const std::shared_ptr<View>& view)
{
    auto current = m_firstResponder.lock();
    if (current == view)
        return true;
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) {
        if (auto delegate = field->delegate().lock(); delegate && !delegate->textFieldShouldBeginEditing(*field))
            return false;
    }
    if (current && !current->resignFirstResponder())
        return false;
    m_firstResponder = view;
    view->didBecomeFirstResponder();
    return true;
}

void Window::resignFirstResponderForced()
{
    auto current = m_firstResponder.lock();
    m_firstResponder.reset();
    if (current)
        current->didResignFirstResponder();
}

void Window::insertText(const std::string& text)
{
    auto responder = firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder))
        field->insertText(text);
    else if (auto textView = std::dynamic_pointer_cast<TextView>(responder))
        textView->insertText(text);
}

void Window::deleteBackward()
{
    auto responder = firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder))
        field->deleteBackward();
    else if (auto textView = std::dynamic_pointer_cast<TextView>(responder))
        textView->deleteBackward();
}

void Window::pressReturn()
{
    auto responder = firstResponder();
    if (auto field = std::dynamic_pointer_cast<TextField>(responder))
        field->returnKey();
    else if (auto textView = std::dynamic_pointer_cast<TextView>(responder))
        textView->insertText("\n");
}

// Touches ----------------------------------------------------------------------------

void Window::deliverToView(ActiveTouch& active, Touch::Phase phase)
{
    if (!active.view || active.viewCancelled)
        return;
    bool claimed = false;
    for (const auto& recognizer : active.recognizers)
        if (recognizer->hasRecognized() && recognizer->cancelsTouchesInView())
            claimed = true;
    active.touch.phase = phase;
    if (claimed && phase != Touch::Phase::Began) {
        active.viewCancelled = true;
        active.touch.phase = Touch::Phase::Cancelled;
        active.view->touchesCancelled(active.touch);
        return;
    }
    switch (phase) {
    case Touch::Phase::Began:
        active.view->touchesBegan(active.touch);
        break;
    case Touch::Phase::Moved:
    case Touch::Phase::Stationary:
        active.view->touchesMoved(active.touch);
        break;
    case Touch::Phase::Ended:
        active.view->touchesEnded(active.touch);
        break;
    case Touch::Phase::Cancelled:
        active.view->touchesCancelled(active.touch);
        break;
    }
}

void Window::sendTouch(Touch::Phase phase, Point location, int finger)
{
    const auto keep = shared_from_this();
    const auto now = RunLoop::main().now();
    if (phase == Touch::Phase::Began) {
        m_touches.erase(finger);
        auto hit = hitTest(location, nullptr);
        if (!hit)
            return;
        ActiveTouch active;
        active.view = hit;
        active.touch.phase = phase;
        active.touch.locationInWindow = active.touch.previousLocationInWindow = active.touch.startLocationInWindow = location;
        active.touch.timestamp = active.touch.startTimestamp = now;
        const bool repeat = now - m_lastTapTime <= kMultiTapInterval && std::hypot(location.x - m_lastTapLocation.x, location.y - m_lastTapLocation.y) <= kMultiTapDistance;
        active.touch.tapCount = repeat ? m_lastTapCount + 1 : 1;
        active.touch.view = hit;
        // The recognizers of the touched view and its ancestors see the touch first.
        // A control keeps its own touches from recognizers above it, as taps on buttons
        // inside a view with a tap recognizer should still press the button.
        const bool hitControl = dynamic_cast<Control*>(hit.get()) != nullptr;
        for (View* view = hit.get(); view; view = view->superview().get()) {
            for (const auto& recognizer : view->gestureRecognizers()) {
                if (!recognizer->enabled())
                    continue;
                if (hitControl && view != hit.get())
                    continue;
                active.recognizers.push_back(recognizer);
            }
        }
        auto& stored = m_touches[finger] = std::move(active);
        for (const auto& recognizer : stored.recognizers)
            recognizer->beginTouch(stored.touch);
        deliverToView(stored, Touch::Phase::Began);
        return;
    }
    auto it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    ActiveTouch& active = it->second;
    active.touch.previousLocationInWindow = active.touch.locationInWindow;
    active.touch.locationInWindow = location;
    active.touch.timestamp = now;
    active.touch.phase = phase;
    const auto recognizers = active.recognizers;
    for (const auto& recognizer : recognizers) {
        if (phase == Touch::Phase::Moved)
            recognizer->touchMoved(active.touch);
        else if (phase == Touch::Phase::Ended)
            recognizer->touchEnded(active.touch);
        else if (phase == Touch::Phase::Cancelled)
            recognizer->touchCancelled(active.touch);
    }
    // A recognizer's action may have ended this touch (a view removed from the window).
    it = m_touches.find(finger);
    if (it == m_touches.end())
        return;
    deliverToView(it->second, phase);
    if (phase == Touch::Phase::Ended || phase == Touch::Phase::Cancelled) {
        it = m_touches.find(finger);
        if (it != m_touches.end()) {
            if (phase == Touch::Phase::Ended) {
                m_lastTapTime = now;
                m_lastTapLocation = location;
                m_lastTapCount = it->second.touch.tapCount;
            }
            m_touches.erase(it);
        }
    }
}

void Window::forgetTouchesInside(const View* view)
{
    for (auto it = m_touches.begin(); it != m_touches.end();) {
        if (it->second.view && it->second.view->isDescendantOfView(view)) {
            auto active = std::move(it->second);
            it = m_touches.erase(it);
            active.touch.phase = Touch::Phase::Cancelled;
            for (const auto& recognizer : active.recognizers)
                recognizer->touchCancelled(active.touch);
        } else {
            ++it;
        }
    }
}

// Dialogs ----------------------------------------------------------------------------

void Window::dialogsDidChange()
{
    for (const auto& overlay : m_dialogOverlays)
        overlay->removeFromSuperview();
    m_dialogOverlays.clear();
    auto dialog = AlertPresenter::shared().topDialog();
    if (!dialog)
        return;
    auto overlay = dialog->makeOverlay(bounds());
    overlay->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_dialogOverlays.push_back(overlay);
    addSubview(overlay);
    if (dialog->kind() == Dialog::Kind::Alert)
        if (auto field = std::static_pointer_cast<AlertView>(dialog)->textFieldAtIndex(0))
            field->becomeFirstResponder();
}

} // namespace platform::ui
