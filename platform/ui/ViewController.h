#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class NavigationController;
class Storyboard;
class TabBarController;

enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, Popover };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

// Manages one screen's view: loads it on first use, hears when it appears and
// disappears, holds child screens, presents other screens modally and takes part in
// rotation. Own controllers through std::shared_ptr (create with std::make_shared);
// parents own children; the presenting controller owns the presented one. Main thread
// only.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    using Pointer = std::shared_ptr<ViewController>;
    using Completion = std::function<void()>;

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded (loadView, then viewDidLoad) on first use.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<View>);
    // Makes a plain view the size of the screen that stretches with its superview.
    virtual void loadView();
    virtual void viewDidLoad() {}

    // Appearance.
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Drives the four calls above for this controller and the children shown in its
    // view; repeated calls for a state already reached do nothing.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    // Whether the view is on screen (between did-appear and will-disappear).
    bool isVisible() const { return m_appearance == Appearance::Appeared; }

    const std::string& title() const { return m_title; }
    virtual void setTitle(std::string);
    std::shared_ptr<NavigationItem> navigationItem() const { return m_navigationItem; }
    std::shared_ptr<TabBarItem> tabBarItem() const { return m_tabBarItem; }
    void setTabBarItem(std::shared_ptr<TabBarItem> item) { m_tabBarItem = std::move(item); }
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return m_toolbarItems; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool v) { m_hidesBottomBarWhenPushed = v; }

    // Children.
    Pointer parentViewController() const { return m_parent.lock(); }
    const std::vector<Pointer>& childViewControllers() const { return m_children; }
    void addChildViewController(const Pointer&);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const Pointer& /*parent*/) {}
    virtual void didMoveToParentViewController(const Pointer& /*parent*/) {}
    // The nearest navigation / tab bar controller above this one (itself excluded).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Modal presentation. The presented controller's view is placed over the window:
    // full screen, or on a tablet as a centred form sheet, a page sheet, or a popover
    // pointing at its source; phones show every style full screen.
    void presentViewController(const Pointer&, bool animated, Completion completion = {});
    // Dismisses what this controller presents (or, if it presents nothing, itself).
    void dismissViewControllerAnimated(bool animated, Completion completion = {});
    Pointer presentedViewController() const { return m_presented; }
    Pointer presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return m_modalPresentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_modalPresentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_modalTransitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_modalTransitionStyle = style; }
    // Where a popover points: a view and a rectangle in it, or a bar button.
    void setPopoverSource(std::weak_ptr<View> view, Rect rect);
    void setPopoverSourceBarButtonItem(std::weak_ptr<BarButtonItem>);
    Size preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(Size size) { m_preferredContentSize = size; }
    // The frame the presented view gets in a window of the given bounds.
    Rect frameForPresentationInBounds(Rect bounds) const;

    // Rotation.
    virtual unsigned supportedInterfaceOrientations() const;
    virtual bool shouldAutorotate() const { return true; }
    InterfaceOrientation interfaceOrientation() const { return Screen::mainScreen().orientation(); }
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation, double /*duration*/) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}
    // Tells this controller, its children and what it presents of a rotation.
    void notifyRotation(InterfaceOrientation from, InterfaceOrientation to, double duration, bool done);

    // Editing.
    bool editing() const { return m_editing; }
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    // A bar button that toggles editing ("Edit" / "Done").
    std::shared_ptr<BarButtonItem> editButtonItem();

    // Storyboards: the one that made this controller, and its scene identifier.
    std::shared_ptr<Storyboard> storyboard() const { return m_storyboard.lock(); }
    const std::string& storyboardIdentifier() const { return m_storyboardIdentifier; }
    void setStoryboard(std::weak_ptr<Storyboard> storyboard, std::string identifier);
    bool createdFromStoryboard() const { return !m_storyboardIdentifier.empty(); }

protected:
    // Child controllers whose appearance follows this one's (default: those whose view
    // is inside this controller's view).
    virtual std::vector<Pointer> childViewControllersForAppearance() const;

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void finishPresentation(const Pointer& presented, bool animated, Completion);
    void removePresented(bool animated, Completion);
    std::shared_ptr<View> presentationHostView() const;

    std::shared_ptr<View> m_view;
    bool m_loadingView { false };
    Appearance m_appearance { Appearance::Disappeared };
    bool m_transitionAnimated { false };
    std::string m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    std::vector<std::shared_ptr<BarButtonItem>> m_toolbarItems;
    bool m_hidesBottomBarWhenPushed { false };
    std::weak_ptr<ViewController> m_parent;
    std::vector<Pointer> m_children;
    Pointer m_presented;
    std::weak_ptr<ViewController> m_presenting;
    std::shared_ptr<View> m_dimmingView;
    ModalPresentationStyle m_modalPresentationStyle { ModalPresentationStyle::FullScreen };
    ModalTransitionStyle m_modalTransitionStyle { ModalTransitionStyle::CoverVertical };
    std::weak_ptr<View> m_popoverSourceView;
    Rect m_popoverSourceRect;
    std::weak_ptr<BarButtonItem> m_popoverSourceItem;
    Size m_preferredContentSize { 320, 480 };
    bool m_editing { false };
    std::shared_ptr<BarButtonItem> m_editButtonItem;
    std::weak_ptr<Storyboard> m_storyboard;
    std::string m_storyboardIdentifier;
};

} // namespace platform::ui
