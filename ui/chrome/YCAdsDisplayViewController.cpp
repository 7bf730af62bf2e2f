#include "ui/chrome/YCAdsDisplayViewController.h"

namespace kinora {

using namespace platform::ui;

void YCAdsDisplayViewController::loadView()
{
    ViewController::loadView();
    // Made in code, the view does not resize with its superview unless told to.
    view()->setAutoresizingMask(AutoresizingNone);
    auto content = std::make_shared<View>(view()->bounds());
    view()->addSubview(content);
    m_container = content;
}

void YCAdsDisplayViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    if (auto content = container())
        content->setClipsToBounds(true);
    // Scenes from a storyboard stretch with their superview; screens made in code keep
    // the resizing they were made with.
    if (createdFromStoryboard())
        view()->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

void YCAdsDisplayViewController::viewWillLayoutSubviews()
{
    ViewController::viewWillLayoutSubviews();
    layoutContainerAndAdBannerAnimated(false);
}

void YCAdsDisplayViewController::layoutContainerAndAdBannerAnimated(bool animated)
{
    auto content = container();
    if (!content)
        return;
    const Rect bounds = view()->bounds();
    if (animated)
        View::animateWithDuration(0.25, [&] { content->setFrame(bounds); });
    else
        content->setFrame(bounds);
}

unsigned YCAdsDisplayViewController::supportedInterfaceOrientations() const { return InterfaceOrientationMaskPortrait; }

} // namespace kinora
