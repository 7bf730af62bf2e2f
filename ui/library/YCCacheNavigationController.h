#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "ui/chrome/YCNavigationController.h"

#include <memory>

namespace kinora {

// The downloads tab: starts on the folder list of the common storyboard and keeps the
// tab's badge at the number of unfinished downloads.
class YCCacheNavigationController : public YCNavigationController {
public:
    static constexpr const char* kStoryboardIdentifier = "YCCacheNavigationController";

    YCCacheNavigationController();

    // The badge reads the number, or is removed for 0 or less.
    void badgeDownloads(int count);
    void onDownloadingVideoChanged();

    void viewWillAppear(bool animated) override;

private:
    platform::ObserverToken m_observer;
    // Lets a task posted from the constructor find out whether this controller still lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace kinora
