/*
 * Drives a Window from test code the way a user would, by sending touches, text input, rotation
 * and clock steps, and reads back what is on screen. Every action goes to the window and then
 * calls settle, which alternates running the main run loop until idle with a layout pass, so the
 * next query sees the result. Lookups walk the view tree depth-first from the window and prune
 * hidden or nearly transparent subtrees, and the match found last in that walk is taken as the one
 * in front. Dialog queries go through the shared AlertPresenter. The clock pointer may be null,
 * and then time steps only settle.
 */
#include "platform/ui/TestDriver.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"

#include <chrono>
#include <functional>

namespace platform::ui {

// Delegates with a new window sized to the main screen's current bounds.
TestDriver::TestDriver(ManualClock* clock)
    : TestDriver(std::make_shared<Window>(Screen::mainScreen().bounds()), clock)
{
}

TestDriver::TestDriver(std::shared_ptr<Window> window, ManualClock* clock)
    : m_window(std::move(window))
    , m_clock(clock)
{
    m_window->makeKeyAndVisible();
    // Settling here means the first query already sees the initial layout and any tasks it posted.
    settle();
}

void TestDriver::setRootViewController(std::shared_ptr<ViewController> controller)
{
    m_window->setRootViewController(std::move(controller));
    // Installing a controller can post tasks and mark views for layout, so settle before the test
    // inspects the window.
    settle();
}

// Runs at most four rounds. The loop stops early once a layout pass leaves no task pending. A task
// posted by layout in round one is run in round two.
void TestDriver::settle()
{
    // Tasks can mark views for layout and layout can post tasks; a few rounds settle both.
    for (int round = 0; round < 4; ++round) {
        RunLoop::main().runUntilIdle();
        m_window->layoutIfNeeded();
        if (!RunLoop::main().hasPendingTasks())
            break;
    }
}

void TestDriver::visit(const std::function<void(const View::Pointer&)>& visitor) const
{
    // The lambda captures itself by reference so it can recurse. A parent is visited before its
    // children, so later visits are views drawn on top. Returning early on a hidden or
    // near-transparent view skips its whole subtree.
    std::function<void(const View::Pointer&)> walk = [&](const View::Pointer& view) {
        if (view->isHidden() || view->alpha() <= 0.01)
            return;
        visitor(view);
        for (const auto& child : view->subviews())
            walk(child);
    };
    // The walk starts at the window itself, viewed as a View.
    walk(std::static_pointer_cast<View>(m_window->shared_from_this()));
}

View::Pointer TestDriver::findById(const std::string& identifier) const
{
    View::Pointer found;
    // Each match overwrites the last, so the frontmost match in walk order is returned. The result
    // is null when nothing matches.
    visit([&](const View::Pointer& v) {
        if (v->accessibilityIdentifier() == identifier)
            found = v;
    });
    return found;
}

std::vector<View::Pointer> TestDriver::findAllByText(const std::string& text) const
{
    std::vector<View::Pointer> found;
    visit([&](const View::Pointer& v) {
        if (v->accessibilityLabel() == text)
            found.push_back(v);
    });
    return found;
}

View::Pointer TestDriver::findByText(const std::string& text) const
{
    auto all = findAllByText(text);
    // The last element of the walk order is the frontmost of the matches.
    return all.empty() ? nullptr : all.back();
}

std::vector<std::string> TestDriver::visibleTexts() const
{
    std::vector<std::string> texts;
    visit([&](const View::Pointer& v) {
        // Views with an empty label are left out of the list.
        if (auto label = v->accessibilityLabel(); !label.empty())
            texts.push_back(label);
    });
    return texts;
}

bool TestDriver::isOnScreen(const View::Pointer& view) const
{
    // A null view counts as off screen.
    return view && m_window->isOnScreen(*view);
}

Point TestDriver::centerOf(const View::Pointer& view) const
{
    const Rect b = view->bounds();
    // The centre is converted with a null target view, and the result is passed straight to the
    // window's hitTest and sendTouch.
    return view->convertPointToView(b.center(), nullptr);
}

bool TestDriver::tapAt(Point location)
{
    // Hit-testing happens before the touches are sent, since handling them may change the
    // hierarchy. The return value only says whether some view was under the point.
    auto hit = m_window->hitTest(location, nullptr);
    m_window->sendTouch(Touch::Phase::Began, location);
    m_window->sendTouch(Touch::Phase::Ended, location);
    settle();
    return hit != nullptr;
}

bool TestDriver::tap(const View::Pointer& view)
{
    if (!view || !isOnScreen(view))
        return false;
    // Settling before measuring lets pending layout place the view before its centre is taken.
    settle();
    const Point location = centerOf(view);
    auto hit = m_window->hitTest(location, nullptr);
    // Landing on a view that does not take touches (a label) counts when the touch goes
    // to the view that holds it.
    const bool landed = hit && (hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()));
    // Began and Ended are sent even when the hit missed the view; the miss is only reported
    // through the return value.
    m_window->sendTouch(Touch::Phase::Began, location);
    m_window->sendTouch(Touch::Phase::Ended, location);
    settle();
    return landed;
}

bool TestDriver::tapText(const std::string& text) { return tap(findByText(text)); }
bool TestDriver::tapId(const std::string& identifier) { return tap(findById(identifier)); }

bool TestDriver::doubleTap(const View::Pointer& view)
{
    // The first result is kept in its own variable so the second tap is always sent. The method
    // returns true only if both taps landed.
    const bool first = tap(view);
    return tap(view) && first;
}

bool TestDriver::touchDown(const View::Pointer& view, Point offset)
{
    if (!view || !isOnScreen(view))
        return false;
    settle();
    // The location is stored so touchMove and touchUp() can continue the same touch.
    m_lastTouch = centerOf(view) + offset;
    auto hit = m_window->hitTest(m_lastTouch, nullptr);
    m_window->sendTouch(Touch::Phase::Began, m_lastTouch);
    settle();
    // Unlike tap, only a hit inside the view counts here, not a hit on an ancestor of it.
    return hit && hit->isDescendantOfView(view.get());
}

void TestDriver::touchMove(Point location)
{
    m_lastTouch = location;
    m_window->sendTouch(Touch::Phase::Moved, location);
    settle();
}

void TestDriver::touchUp(Point location)
{
    m_lastTouch = location;
    m_window->sendTouch(Touch::Phase::Ended, location);
    settle();
}

// Ends the touch where touchDown, touchMove or drag last put it.
void TestDriver::touchUp() { touchUp(m_lastTouch); }

void TestDriver::drag(Point from, Point to, int steps)
{
    // Steps are clamped to at least 1. Going from (0,0) to (100,0) in 4 steps moves through x =
    // 25, 50, 75 and 100, each 16 ms apart on the manual clock. Settling runs only once, after
    // Ended.
    steps = std::max(1, steps);
    m_window->sendTouch(Touch::Phase::Began, from);
    for (int i = 1; i <= steps; ++i) {
        const double t = double(i) / steps;
        if (m_clock)
            m_clock->advance(std::chrono::milliseconds(16));
        m_window->sendTouch(Touch::Phase::Moved, { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t });
    }
    m_window->sendTouch(Touch::Phase::Ended, to);
    m_lastTouch = to;
    settle();
}

void TestDriver::swipe(const View::Pointer& view, SwipeDirection direction, double distance)
{
    if (!view)
        return;
    // The swipe starts at the view's centre and does not check whether the view is on screen. Up
    // subtracts from y, because y grows downward here.
    const Point from = centerOf(view);
    Point to = from;
    switch (direction) {
    case SwipeDirection::Right: to.x += distance; break;
    case SwipeDirection::Left: to.x -= distance; break;
    case SwipeDirection::Up: to.y -= distance; break;
    case SwipeDirection::Down: to.y += distance; break;
    }
    drag(from, to, 4);
}

void TestDriver::type(const std::string& text)
{
    // One character at a time, as a keyboard sends them.
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 1;
        // Bytes of the form 10xxxxxx are UTF-8 continuation bytes, so each insertText gets one
        // whole encoded character. For example, the two bytes of "é" go together.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80)
            ++n;
        m_window->insertText(text.substr(i, n));
        i += n;
    }
    settle();
}

void TestDriver::deleteBackward(int times)
{
    // A count of zero or less sends nothing but still settles.
    for (int i = 0; i < times; ++i)
        m_window->deleteBackward();
    settle();
}

void TestDriver::pressReturn()
{
    m_window->pressReturn();
    settle();
}

bool TestDriver::rotate(InterfaceOrientation orientation)
{
    Screen& screen = Screen::mainScreen();
    const InterfaceOrientation from = screen.orientation();
    // Asking for the current orientation succeeds without sending any notification.
    if (from == orientation)
        return true;
    // The screen in front decides: the top full-screen presented one, else the root.
    std::shared_ptr<ViewController> decider = m_window->rootViewController();
    // The last presented controller that qualifies wins. On the phone idiom every presented
    // controller qualifies; otherwise only full-screen ones do.
    for (const auto& presented : presentedViewControllers())
        if (presented->modalPresentationStyle() == ModalPresentationStyle::FullScreen || screen.idiom() == UserInterfaceIdiom::Phone)
            decider = presented;
    // Fails when the deciding controller refuses to rotate or its supported mask lacks the
    // requested orientation.
    if (!decider || !decider->shouldAutorotate() || !(decider->supportedInterfaceOrientations() & maskForOrientation(orientation)))
        return false;
    constexpr double duration = 0.3;
    auto root = m_window->rootViewController();
    // The root is notified before the screen changes and again after settling, with the last
    // argument false and then true.
    if (root)
        root->notifyRotation(from, orientation, duration, false);
    screen.setOrientation(orientation);
    // The window takes the screen's bounds for the new orientation.
    m_window->setFrame(screen.bounds());
    // Presented sheets keep their size and stay centred.
    for (const auto& presented : presentedViewControllers())
        if (presented->isViewLoaded())
            presented->view()->setFrame(presented->frameForPresentationInBounds(m_window->bounds()));
    m_window->setNeedsFullRedraw();
    settle();
    if (root)
        root->notifyRotation(from, orientation, duration, true);
    settle();
    return true;
}

void TestDriver::advance(double seconds)
{
    if (m_clock)
        m_clock->advance(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
    settle();
}

std::vector<std::shared_ptr<ViewController>> TestDriver::presentedViewControllers() const
{
    return m_window->presentedViewControllers();
}

std::shared_ptr<ViewController> TestDriver::topViewController() const
{
    return m_window->topViewController();
}

std::shared_ptr<NavigationController> TestDriver::visibleNavigationController() const
{
    return m_window->visibleNavigationController();
}

std::vector<std::shared_ptr<ViewController>> TestDriver::navigationStack() const
{
    auto navigation = visibleNavigationController();
    // Returns an empty stack when no navigation controller is visible.
    return navigation ? navigation->viewControllers() : std::vector<std::shared_ptr<ViewController>> {};
}

std::vector<std::shared_ptr<AlertView>> TestDriver::alerts() const { return AlertPresenter::shared().visibleAlerts(); }
std::vector<std::shared_ptr<ActionSheet>> TestDriver::actionSheets() const { return AlertPresenter::shared().visibleActionSheets(); }

std::shared_ptr<AlertView> TestDriver::topAlert() const
{
    auto all = alerts();
    // The presenter's last alert is treated as the one on top, and the same rule applies to action
    // sheets below.
    return all.empty() ? nullptr : all.back();
}

std::shared_ptr<ActionSheet> TestDriver::topActionSheet() const
{
    auto all = actionSheets();
    return all.empty() ? nullptr : all.back();
}

bool TestDriver::clickDialogButton(const std::string& title)
{
    // Fails when no dialog is showing or it has no button with this title.
    auto dialog = AlertPresenter::shared().topDialog();
    if (!dialog)
        return false;
    const int index = dialog->indexOfButtonWithTitle(title);
    if (index < 0)
        return false;
    // Through the overlay when it shows the button, so a disabled button stays disabled.
    for (const auto& view : findAllByText(title))
        if (dynamic_cast<Control*>(view.get()) && view->isDescendantOfView(m_window.get())) {
            // Only the first matching Control inside the window is tried. Success needs both a
            // landed tap and the dialog gone.
            return tap(view) && !dialog->visible();
        }
    // When no tappable button view is found, the button is chosen by index directly.
    dialog->clickButtonAtIndex(index);
    settle();
    return !dialog->visible();
}

} // namespace platform::ui

#include "platform/ui/Renderer.h"

namespace platform::ui {

Status TestDriver::snapshot(const std::filesystem::path& path)
{
    // Settling first lets pending layout and tasks show up in the image. The renderer's status is
    // returned as is.
    settle();
    Renderer renderer(Screen::mainScreen().scale());
    renderer.renderFull(*m_window);
    return renderer.writePng(path);
}

} // namespace platform::ui
