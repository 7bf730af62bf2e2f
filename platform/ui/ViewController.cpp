/*
 * Runs a screen controller's lifecycle: its view is loaded on first use, a four-state appearance
 * machine is passed down to children, and child controllers are held strongly while each child
 * links back to its parent weakly. Modal presentation always starts from the root of the caller's
 * container chain. That root holds the presented controller strongly, and the presented one links
 * back weakly. presentViewController and removePresented both call beginAppearanceTransition at
 * once and endAppearanceTransition in a finish callback, which runs after the slide animation or
 * immediately. Rotation notices go to this controller first, then its children, then whatever it
 * presents.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace platform::ui {

namespace {
// Length in seconds of both the slide-in and the slide-out animation.
constexpr double kPresentationDuration = 0.3;
// Form sheet size before frameForPresentationInBounds shrinks it to fit the window bounds.
const Size kFormSheetSize { 540, 620 };
} // namespace

ViewController::ViewController()
    : m_navigationItem(std::make_shared<NavigationItem>())
    , m_tabBarItem(std::make_shared<TabBarItem>())
{
}

ViewController::~ViewController()
{
    // The dimming view is added to the window, not to this controller's view, so it has to be
    // removed here or it would stay on screen after the presenter is gone.
    if (m_dimmingView)
        m_dimmingView->removeFromSuperview();
}

// View -------------------------------------------------------------------------------

std::shared_ptr<View> ViewController::view()
{
    // m_loadingView blocks re-entry: if loadView calls view() again, that call returns the
    // current, possibly null, m_view instead of recursing.
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        // If an override sets no view, the base implementation runs, so viewDidLoad always sees a
        // loaded view.
        if (!m_view)
            ViewController::loadView();
        m_loadingView = false;
        // Runs after m_loadingView is cleared, so viewDidLoad can call view() and get the loaded
        // view.
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view)
{
    // Clears the old view's back-link first, so a replaced view no longer reports this controller.
    if (m_view)
        m_view->setViewController({});
    m_view = std::move(view);
    if (m_view)
        m_view->setViewController(weak_from_this());
}

void ViewController::loadView()
{
    // The view covers the whole screen; presentViewController later sets the frame it actually
    // uses.
    auto view = std::make_shared<View>(Screen::mainScreen().bounds());
    view->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view->setBackgroundColor(Color::whiteColor());
    setView(std::move(view));
}

// Appearance -------------------------------------------------------------------------

std::vector<ViewController::Pointer> ViewController::childViewControllersForAppearance() const
{
    std::vector<Pointer> shown;
    // A child counts only when its view is loaded and sits inside this view. Children outside the
    // hierarchy keep their own state.
    for (const auto& child : m_children)
        if (child->isViewLoaded() && m_view && child->m_view->isDescendantOfView(m_view.get()))
            shown.push_back(child);
    return shown;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Holds a strong reference so that a callback dropping the last outside owner cannot destroy
    // this controller mid-transition.
    const auto keep = shared_from_this();
    if (appearing) {
        // A repeated begin in the same direction returns early and does not reach the children
        // again.
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing)
            return;
        m_appearance = Appearance::Appearing;
        // Loads the view before viewWillAppear so overrides can use it.
        view();
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    // Stored so endAppearanceTransition passes the same flag to the did- callback.
    m_transitionAnimated = animated;
    for (const auto& child : childViewControllersForAppearance())
        child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    const auto keep = shared_from_this();
    // Only a transition in progress is finished. In a settled state the method returns without
    // visiting any children.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_transitionAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_transitionAnimated);
    } else {
        return;
    }
    // Copied so children added or removed during callbacks cannot break the loop. Every child is
    // visited, not only those from childViewControllersForAppearance; settled children return
    // early.
    const auto children = m_children;
    for (const auto& child : children)
        child->endAppearanceTransition();
}

// Items ------------------------------------------------------------------------------

void ViewController::setTitle(std::string title)
{
    m_title = std::move(title);
    m_navigationItem->setTitle(m_title);
    m_tabBarItem->setTitle(m_title);
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    m_toolbarItems = std::move(items);
    // Only the top of a navigation stack shows its toolbar items, so the navigation controller is
    // told only in that case.
    if (auto navigation = navigationController(); navigation && navigation->topViewController().get() == this)
        navigation->toolbarItemsDidChange();
}

// Children ---------------------------------------------------------------------------

void ViewController::addChildViewController(const Pointer& child)
{
    // A null child or this controller itself is ignored. Adding a child that is already here is
    // also a no-op, so it is never listed twice.
    if (!child || child.get() == this)
        return;
    if (child->parentViewController().get() == this)
        return;
    // Detaches the child from any former parent first, which sends it
    // didMoveToParentViewController(nullptr). This method then sends only willMove; didMove with
    // the new parent is not sent here.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(shared_from_this());
    m_children.push_back(child);
    child->m_parent = weak_from_this();
}

void ViewController::removeFromParentViewController()
{
    // With no parent, or a parent already destroyed, nothing happens and no callback runs.
    auto parent = m_parent.lock();
    if (!parent)
        return;
    // The parent's vector may hold the last strong reference, so keep holds this controller
    // through the erase and didMove.
    const auto keep = shared_from_this();
    std::erase_if(parent->m_children, [this](const Pointer& c) { return c.get() == this; });
    m_parent.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const
{
    // Walks the weak parent chain starting at the immediate parent, so a controller never returns
    // itself.
    for (auto parent = m_parent.lock(); parent; parent = parent->m_parent.lock())
        if (auto navigation = std::dynamic_pointer_cast<NavigationController>(parent))
            return navigation;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const
{
    for (auto parent = m_parent.lock(); parent; parent = parent->m_parent.lock())
        if (auto tabs = std::dynamic_pointer_cast<TabBarController>(parent))
            return tabs;
    return nullptr;
}

// Presentation -----------------------------------------------------------------------

ViewController::Pointer ViewController::presentingViewController() const
{
    // Starts at this controller, so both a presented root and any controller inside a presented
    // container report the presenter.
    for (const ViewController* vc = this; vc; vc = vc->m_parent.lock().get())
        if (auto presenting = vc->m_presenting.lock())
            return presenting;
    return nullptr;
}

void ViewController::setPopoverSource(std::weak_ptr<View> view, Rect rect)
{
    m_popoverSourceView = std::move(view);
    m_popoverSourceRect = rect;
    // The two sources exclude each other: setting one clears the other.
    m_popoverSourceItem.reset();
}

void ViewController::setPopoverSourceBarButtonItem(std::weak_ptr<BarButtonItem> item)
{
    m_popoverSourceItem = std::move(item);
    m_popoverSourceView.reset();
}

Rect ViewController::frameForPresentationInBounds(Rect bounds) const
{
    // Phones have no room for sheets and popovers: everything covers the screen.
    if (Screen::mainScreen().idiom() == UserInterfaceIdiom::Phone)
        return bounds;
    switch (m_modalPresentationStyle) {
    case ModalPresentationStyle::FullScreen:
    case ModalPresentationStyle::CurrentContext:
        return bounds;
    case ModalPresentationStyle::PageSheet: {
        // Page sheet: full height, at most 768 wide, centred. For bounds 1024×768 the width is 768
        // and x = 512 − 384 = 128.
        const double width = std::min(bounds.width(), 768.0);
        return { bounds.midX() - width / 2, bounds.y(), width, bounds.height() };
    }
    case ModalPresentationStyle::FormSheet: {
        // Form sheet, keeping 40 points of height free. For bounds 1024×768: size 540×min(620,
        // 728) = 540×620, at x = 242, y = 74.
        const Size size { std::min(kFormSheetSize.width, bounds.width()), std::min(kFormSheetSize.height, bounds.height() - 40) };
        return { bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height };
    }
    case ModalPresentationStyle::Popover: {
        // Fallback anchor when no source is usable: a point half the content height above centre,
        // so a popover placed below it sits roughly centred.
        Rect anchor { bounds.midX(), bounds.midY() - m_preferredContentSize.height / 2, 0, 0 };
        // A live bar button item wins. If it is alive but its view has no window, the source view
        // is not consulted either.
        if (auto item = m_popoverSourceItem.lock()) {
            if (auto view = item->view(); view && view->window())
                anchor = view->convertRectToView(view->bounds(), nullptr);
        } else if (auto source = m_popoverSourceView.lock(); source && source->window()) {
            anchor = source->convertRectToView(m_popoverSourceRect, nullptr);
        }
        const Size size = m_preferredContentSize;
        // Keeps a 5-point side margin. With width 1024, content width 320 and anchor midX 1000, x
        // = 680 is clamped to 699. std::max keeps the bounds in order when the content is wider
        // than the window.
        const double x = std::clamp(anchor.midX() - size.width / 2, 5.0, std::max(5.0, bounds.width() - size.width - 5));
        double y = anchor.maxY() + 8;
        // Flips above the anchor when placing it below would overflow the bottom edge; y never
        // goes under 5.
        if (y + size.height > bounds.maxY())
            y = std::max(5.0, anchor.minY() - size.height - 8);
        // Only the height is capped, to the bounds height minus 10; the width is not.
        return { x, y, size.width, std::min(size.height, bounds.height() - 10) };
    }
    }
    // Reached only for a value outside the listed styles.
    return bounds;
}

std::shared_ptr<View> ViewController::presentationHostView() const
{
    // The topmost container's view decides which window hosts the presentation.
    const ViewController* root = this;
    while (auto parent = root->m_parent.lock())
        root = parent.get();
    if (!root->m_view)
        return nullptr;
    Window* window = root->m_view->window();
    // Null when the root's view is not in a window, which sends presentViewController down its
    // off-screen path.
    return window ? std::static_pointer_cast<View>(window->shared_from_this()) : nullptr;
}

void ViewController::presentViewController(const Pointer& controller, bool animated, Completion completion)
{
    if (!controller || controller.get() == this)
        return;
    // The screen at the root of this one's containers presents.
    Pointer presenter = shared_from_this();
    while (auto parent = presenter->parentViewController())
        presenter = parent;
    // Each root presents at most one controller. A second request is logged and dropped, and its
    // completion never runs.
    if (presenter->m_presented) {
        logLine("Attempt to present a screen on a screen that is already presenting; ignored");
        return;
    }
    if (controller->presentingViewController() || controller->parentViewController()) {
        logLine("Attempt to present a screen that is already shown; ignored");
        return;
    }
    // The links are set before any view work, so presentingViewController already answers during
    // the appearance callbacks.
    presenter->m_presented = controller;
    controller->m_presenting = presenter;

    auto host = std::dynamic_pointer_cast<Window>(presenter->presentationHostView());
    if (!host) {
        // Off screen (no window): the relationship and the calls still happen.
        controller->beginAppearanceTransition(true, false);
        controller->endAppearanceTransition();
        if (completion)
            RunLoop::main().post(std::move(completion));
        return;
    }
    const Rect bounds = host->bounds();
    const Rect frame = controller->frameForPresentationInBounds(bounds);
    // Decided by comparing frames, so on a phone, or for a sheet that fills the bounds, the
    // presenter counts as covered.
    const bool fullScreen = frame == bounds;
    if (!fullScreen) {
        // Covers the whole window and is added before the presented view, so it lies beneath it.
        // Its alpha is 0.1 for a popover and 0.4 for a sheet.
        presenter->m_dimmingView = std::make_shared<Control>(bounds);
        presenter->m_dimmingView->setBackgroundColor(Color::black().withAlpha(controller->m_modalPresentationStyle == ModalPresentationStyle::Popover ? 0.1 : 0.4));
        presenter->m_dimmingView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        if (controller->m_modalPresentationStyle == ModalPresentationStyle::Popover) {
            // A tap outside a popover dismisses it.
            std::weak_ptr<ViewController> weakPresenter = presenter;
            std::static_pointer_cast<Control>(presenter->m_dimmingView)->addAction([weakPresenter](Control&) {
                if (auto p = weakPresenter.lock())
                    p->dismissViewControllerAnimated(true);
            }, ControlEventTouchUpInside);
        }
        host->addContentView(presenter->m_dimmingView);
    }
    auto view = controller->view();
    view->setFrame(frame);
    if (!fullScreen)
        view->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin | AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    host->addContentView(view);
    // Only a full-screen presentation covers the presenter, so only then does the presenter get
    // disappear calls; under a sheet it stays appeared.
    if (fullScreen)
        presenter->beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);

    std::weak_ptr<ViewController> weakPresenter = presenter;
    std::weak_ptr<ViewController> weakPresented = controller;
    // Weak captures keep a pending animation from holding either controller alive. The presented
    // controller finishes first, then the presenter.
    auto finish = [weakPresenter, weakPresented, fullScreen, completion = std::move(completion)](bool) {
        auto presented = weakPresented.lock();
        if (presented)
            presented->endAppearanceTransition();
        if (auto p = weakPresenter.lock(); p && fullScreen) {
            p->endAppearanceTransition();
            // Covered completely: not drawn and not touched until the dismissal.
            if (p->m_view && p->m_presented == presented)
                p->m_view->setHidden(true);
        }
        if (completion)
            completion();
    };
    if (animated && View::areAnimationsEnabled()) {
        // Starts one window height lower, then slides up to the final frame.
        View::performWithoutAnimation([&] { view->setFrame(frame.offsetBy(0, bounds.height())); });
        View::animateWithDuration(kPresentationDuration, [&] { view->setFrame(frame); }, std::move(finish));
    } else {
        // Without animation, finish runs synchronously, so the completion fires before
        // presentViewController returns.
        finish(true);
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, Completion completion)
{
    // When nothing is presented anywhere up the chain, the loop below finds no presenter and the
    // completion is never called.
    if (m_presented) {
        removePresented(animated, std::move(completion));
        return;
    }
    // A presented screen (or one inside it) asks its presenter to take it away.
    for (ViewController* vc = this; vc; vc = vc->m_parent.lock().get())
        if (auto presenting = vc->m_presenting.lock()) {
            presenting->removePresented(animated, std::move(completion));
            return;
        }
}

void ViewController::removePresented(bool animated, Completion completion)
{
    // The local copy keeps the presented controller alive after m_presented is reset.
    Pointer presented = m_presented;
    if (!presented)
        return;
    const auto keep = shared_from_this();
    // Whatever the presented screen presents goes first, at once.
    if (presented->m_presented)
        presented->removePresented(false, {});
    auto view = presented->m_view;
    Window* window = view ? view->window() : nullptr;
    // A presented view with no window counts as full screen, so the presenter gets its appear
    // calls back.
    const bool fullScreen = !window || view->frame() == window->bounds();
    // Shown at once so the presenter is visible beneath the outgoing view.
    if (m_view)
        m_view->setHidden(false);
    if (fullScreen)
        beginAppearanceTransition(true, animated);
    presented->beginAppearanceTransition(false, animated);

    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // presented is captured strongly so finish can always end its transition; this controller is
    // captured weakly.
    auto finish = [weakSelf, presented, fullScreen, completion = std::move(completion)](bool) {
        if (presented->m_view)
            presented->m_view->removeFromSuperview();
        presented->endAppearanceTransition();
        presented->m_presenting.reset();
        if (auto self = weakSelf.lock()) {
            if (self->m_dimmingView) {
                self->m_dimmingView->removeFromSuperview();
                self->m_dimmingView.reset();
            }
            if (self->m_presented == presented)
                self->m_presented.reset();
            // The presentation's own end may have hidden this screen after the dismissal
            // began (a dismissal while the presented screen still slid in).
            if (self->m_view && !self->m_presented)
                self->m_view->setHidden(false);
            if (fullScreen)
                self->endAppearanceTransition();
        }
        if (completion)
            completion();
    };
    // A window is required, because the slide distance is its height.
    if (animated && window && View::areAnimationsEnabled()) {
        const Rect frame = view->frame();
        View::animateWithDuration(kPresentationDuration, [&] { view->setFrame(frame.offsetBy(0, window->bounds().height())); }, std::move(finish));
    } else {
        finish(true);
    }
}

// Rotation ---------------------------------------------------------------------------

unsigned ViewController::supportedInterfaceOrientations() const
{
    // Tablets allow every orientation; every other idiom excludes upside down.
    return Screen::mainScreen().idiom() == UserInterfaceIdiom::Pad ? InterfaceOrientationMaskAll : InterfaceOrientationMaskAllButUpsideDown;
}

void ViewController::notifyRotation(InterfaceOrientation from, InterfaceOrientation to, double duration, bool done)
{
    const auto keep = shared_from_this();
    if (!done) {
        // Before the rotation two calls are made, will-rotate then will-animate. Afterwards (done)
        // only did-rotate runs, with the old orientation.
        willRotateToInterfaceOrientation(to, duration);
        willAnimateRotationToInterfaceOrientation(to, duration);
    } else {
        didRotateFromInterfaceOrientation(from);
    }
    // Copied so children changing during callbacks cannot break the loop.
    const auto children = m_children;
    for (const auto& child : children)
        child->notifyRotation(from, to, duration, done);
    if (m_presented)
        m_presented->notifyRotation(from, to, duration, done);
}

// Editing ----------------------------------------------------------------------------

void ViewController::setEditing(bool editing, bool)
{
    m_editing = editing;
    if (m_editButtonItem) {
        // Keeps the shared edit button's title and style in step with the editing state.
        m_editButtonItem->setTitle(editing ? "Done" : "Edit");
        m_editButtonItem->setStyle(editing ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered);
    }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem()
{
    if (!m_editButtonItem) {
        // A weak capture avoids a cycle, since the controller owns the button and the button owns
        // the closure.
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_editButtonItem = std::make_shared<BarButtonItem>(BarButtonSystemItem::Edit, [weak](BarButtonItem&) {
            if (auto self = weak.lock())
                self->setEditing(!self->editing(), true);
        });
        // Brings the new button in line with the current state, without animation.
        setEditing(m_editing, false);
    }
    return m_editButtonItem;
}

void ViewController::setStoryboard(std::weak_ptr<Storyboard> storyboard, std::string identifier)
{
    m_storyboard = std::move(storyboard);
    // A non-empty identifier makes createdFromStoryboard return true.
    m_storyboardIdentifier = std::move(identifier);
}

} // namespace platform::ui
