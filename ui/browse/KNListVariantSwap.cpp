/*
 * Swaps the host's child list for the variant that fits the window's width, putting the new list
 * into the old one's frame in the same view. When the host is on screen, both lists get paired
 * appearance callbacks.
 */
#include "ui/browse/KNListVariantSwap.h"

#include "platform/ui/Window.h"

namespace kinora {

using namespace platform::ui;

std::shared_ptr<YCBaseListViewController> adaptListToWindow(ViewController& host, const std::shared_ptr<YCBaseListViewController>& list, View& into)
{
    auto* window = into.window();
    if (!list || !window)
        return list;
    auto next = list->variantForWindowWidth(window->bounds().width());
    if (!next)
        return list;
    // Appearance transitions are sent only while the host is visible, so a swap done off screen
    // fires no appear or disappear callbacks.
    const bool visible = host.isVisible();
    const Rect frame = list->view()->frame();
    if (visible)
        list->beginAppearanceTransition(false, false);
    list->view()->removeFromSuperview();
    list->removeFromParentViewController();
    if (visible)
        list->endAppearanceTransition();
    host.addChildViewController(next);
    next->view()->setFrame(frame);
    if (visible)
        next->beginAppearanceTransition(true, false);
    into.addSubview(next->view());
    next->didMoveToParentViewController(host.shared_from_this());
    if (visible)
        next->endAppearanceTransition();
    return next;
}

} // namespace kinora
