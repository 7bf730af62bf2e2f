/*
 * Builds configured list screens: each function picks the list or table style, points the screen
 * at a feed query, attaches the delegate for its entry kind and sets the edit, add, picker and
 * authorization flags. The delegate is handed the list it belongs to, so the list and its delegate
 * refer to each other from the start. Callers only get back a configured screen and do not need to
 * know which delegate class was used.
 */
#include "ui/browse/YCBaseTableFactory.h"

#include "service/FeedAccountSession.h"
#include "service/FeedAddresses.h"
#include "service/YCFeedStringGenerator.h"
#include "ui/browse/YCActivityListDelegate.h"
#include "ui/browse/YCChannelListDelegate.h"
#include "ui/browse/YCCommentListDelegate.h"
#include "ui/browse/YCPlaylistListDelegate.h"
#include "ui/browse/YCVideoListDelegate.h"

namespace kinora {

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::videoListViewControllerWithURL(const std::string& url, bool editable,
    const std::shared_ptr<platform::ui::ViewController>&)
{
    // The list style is used here, unlike the comment list and the forced playlist table.
    auto list = YCBaseListViewController::listViewController();
    list->setFeedsQuery(platform::gdata::Query(url));
    // The delegate is created after the list so that it can be given the list it serves.
    list->setDelegate(std::make_shared<YCVideoListDelegate>(list));
    list->setEditable(editable);
    return list;
}

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::historyListTableViewControllerEditable(bool, const std::shared_ptr<platform::ui::ViewController>& from)
{
    // The history is the account's own list: always editable.
    return videoListViewControllerWithURL(FeedAddresses::myFeed("watch_history"), true, from);
}

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::playlistListViewControllerWithURL(const std::string& url, bool isMyPlaylist, bool pickerMode,
    const std::shared_ptr<platform::ui::ViewController>& from, bool forceTableViewStyle)
{
    // forceTableViewStyle picks the single-column table; otherwise the screen uses the default
    // list style.
    auto list = forceTableViewStyle ? YCBaseListViewController::tableViewController() : YCBaseListViewController::listViewController();
    list->setFeedsQuery(platform::gdata::Query(url));
    list->setDelegate(std::make_shared<YCPlaylistListDelegate>(list));
    // A playlist list the user owns can both be added to and edited; any other playlist list can
    // do neither.
    list->setAddable(isMyPlaylist);
    list->setEditable(isMyPlaylist);
    list->setPickerMode(pickerMode);
    // The cast gives null when the source screen is not a picker delegate, which leaves the list
    // without one.
    list->setPickerDelegate(std::dynamic_pointer_cast<YCPlaylistPickerDelegate>(from));
    return list;
}

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::channelListViewControllerWithURL(const std::string& url, bool editable,
    const std::shared_ptr<platform::ui::ViewController>&)
{
    auto list = YCBaseListViewController::listViewController();
    list->setFeedsQuery(platform::gdata::Query(url));
    list->setDelegate(std::make_shared<YCChannelListDelegate>(list));
    list->setEditable(editable);
    return list;
}

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::commentListViewControllerOfVideo(const std::shared_ptr<const platform::gdata::Entry>& video,
    const std::shared_ptr<platform::ui::ViewController>&)
{
    auto list = YCBaseListViewController::tableViewController();
    // With a null video the list gets no query and no authorization flag, but it still gets a
    // comment delegate, which is handed the null video.
    if (video) {
        // When no comment address can be built from the video, the list is left without a query.
        if (auto comments = YCFeedStringGenerator::commentURLOfVideo(*video))
            list->setFeedsQuery(platform::gdata::Query(*comments));
        const auto session = FeedAccountSession::shared();
        // Authorization is requested only when a user is signed in and the video's author id
        // equals that user's name.
        list->setAuthRequired(session->isSignedIn() && YCFeedStringGenerator::authorIdOfVideo(*video) == session->userName());
    }
    list->setDelegate(std::make_shared<YCCommentListDelegate>(video, list));
    return list;
}

std::shared_ptr<YCBaseListViewController> YCBaseTableFactory::activityListViewControllerWithURL(const std::string& url)
{
    auto list = YCBaseListViewController::listViewController();
    platform::gdata::Query query(url);
    // The query is built locally so that the inline parameter can be added before the list takes
    // it.
    query.setParameter("inline", "true");
    list->setFeedsQuery(std::move(query));
    list->setDelegate(std::make_shared<YCActivityListDelegate>(list));
    // The activity feed is always fetched with the account's authorization.
    list->setAuthRequired(true);
    return list;
}

} // namespace kinora
