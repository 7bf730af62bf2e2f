#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <string>

namespace kinora {

// The account's personal lists, in the order of the account table: subscriptions,
// favorites, watch later, playlists, uploads. Every list needs the account.
class KNAccountLists {
public:
    KNAccountLists() = delete;

    enum Row { Subscriptions = 0, Favorites, WatchLater, Playlists, Uploads, Count };

    // The localization key of a row's title.
    static const char* titleKey(int row);
    // The screen a row opens, titled with the row's text: the subscriptions scene, or a
    // list screen over the account's feed (fromViewController as in the list factory).
    static std::shared_ptr<platform::ui::ViewController> makeList(int row, const std::shared_ptr<platform::ui::ViewController>& fromViewController);
};

} // namespace kinora
