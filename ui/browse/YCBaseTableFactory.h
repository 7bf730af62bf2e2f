#pragma once

#include "platform/ui/ViewController.h"
#include "ui/browse/YCBaseListViewController.h"

#include <memory>
#include <string>

namespace kinora {

// Ready-made list screens, each with the delegate of its entry kind.
class YCBaseTableFactory {
public:
    YCBaseTableFactory() = delete;

    static std::shared_ptr<YCBaseListViewController> videoListViewControllerWithURL(const std::string& url, bool editable,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr);
    static std::shared_ptr<YCBaseListViewController> historyListTableViewControllerEditable(bool editable,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr);
    // fromViewController becomes the picker delegate when it is one.
    static std::shared_ptr<YCBaseListViewController> playlistListViewControllerWithURL(const std::string& url, bool isMyPlaylist, bool pickerMode,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr, bool forceTableViewStyle = false);
    static std::shared_ptr<YCBaseListViewController> channelListViewControllerWithURL(const std::string& url, bool editable,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr);
    // A table on every device; sent with the account's authorization when the video is the
    // signed-in user's own.
    static std::shared_ptr<YCBaseListViewController> commentListViewControllerOfVideo(const std::shared_ptr<const platform::gdata::Entry>& video,
        const std::shared_ptr<platform::ui::ViewController>& fromViewController = nullptr);
    static std::shared_ptr<YCBaseListViewController> activityListViewControllerWithURL(const std::string& url);
};

} // namespace kinora
