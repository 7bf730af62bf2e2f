#include "ui/browse/YCBaseTableFactory.h"

#include "service/FeedAddresses.h"
#include "ui/browse/YCVideoListDelegate.h"

namespace kinora {

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::videoListViewControllerWithURL(const std::string& url, bool editable,
    const std::shared_ptr<platform::ui::ViewController>&)
{
    auto list = YCBaseListViewController::listViewController();
    list->setFeedsQuery(platform::gdata::Query(url));
    list->setDelegate(std::make_shared<YCVideoListDelegate>(list));
    list->setEditable(editable);
    return list;
}

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::historyListTableViewControllerEditable(bool, const std::shared_ptr<platform::ui::ViewController>& from)
{
    // The history is the account's own list: always editable.
    return videoListViewControllerWithURL(FeedAddresses::myFeed("watch_history"), true, from);
}

} // namespace kinora
