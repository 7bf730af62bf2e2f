/*
 * On a phone, choosing a list row pushes a fresh list screen from KNAccountLists onto this
 * screen's navigation controller.
 */
#include "ui/browse/KNAccountViewControlleriPhone.h"

#include "platform/ui/NavigationController.h"
#include "ui/browse/KNAccountLists.h"
#include "ui/browse/YCBaseListViewController.h"

namespace kinora {

using namespace platform::ui;

void KNAccountViewControlleriPhone::viewWillAppear(bool animated)
{
    KNAccountViewController::viewWillAppear(animated);
    // Coming back from a pushed list, its row is deselected with the same animation as the
    // appearance.
    if (auto selected = tableView()->indexPathForSelectedRow())
        tableView()->deselectRowAtIndexPath(*selected, animated);
}

void KNAccountViewControlleriPhone::didSelectListAtRow(int row)
{
    auto navigation = navigationController();
    auto list = KNAccountLists::makeList(row, shared_from_this());
    if (navigation && list)
        navigation->pushViewController(list, true);
}

void KNAccountViewControlleriPhone::videoAddedToUserPlaylist()
{
    auto navigation = navigationController();
    if (!navigation || navigation->viewControllers().size() <= 1)
        return;
    // Index 1 is the screen right above the stack's root, which is where didSelectListAtRow's push
    // puts a list when this screen is that root.
    auto list = std::dynamic_pointer_cast<YCBaseListViewController>(navigation->viewControllers()[1]);
    if (!list)
        return;
    list->clear();
    // The cleared list loads again now only if it is in a window.
    if (list->isViewLoaded() && list->view()->window())
        list->reload();
}

} // namespace kinora
