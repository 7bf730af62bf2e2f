#pragma once

#include "cache/CoreDataStack.h"
#include "cache/KNVideoState.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataCacheService.h"
#include "core/MovieFullscreen.h"
#include "core/OfflineFeatures.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MoviePlayerView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "playback/screens/KNVideoDetailViewControlleriPad.h"
#include "playback/screens/KNVideoDetailViewControlleriPhone.h"
#include "playback/screens/YCPlaybackScenes.h"
#include "playback/screens/YCVideoDetailViewController.h"
#include "playback/screens/YCVideoInfoViewController.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/chrome/KNRoutes.h"
#include "platform/auth/OAuth2Authentication.h"
#include "platform/auth/OAuth2SignInController.h"
#include "service/KNOAuthCredentials.h"
#include "service/YCAccountLoginRequiredAlertView.h"
#include "service/YCYouTubeSessionService.h"
#include "tests/ui/browse/BrowseTestSupport.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace kinora::testing {

using platform::ui::UserInterfaceIdiom;

// The detail screen of the first video of the stand-in's catalogue, opened by ID as the
// product's screen of the device (phone or tablet), on a player that only counts time.
class VideoDetailTest : public BrowseTest {
protected:
    void openScreen(UserInterfaceIdiom idiom, bool autoPlay)
    {
        open(idiom);
        (void)platform::auth::OAuth2SignInController::removeAuthFromKeychainForName(KNOAuthCredentials::kKeychainItemName);
        startStore();
        m_catalog->setDefaultDuration(300.0);
        m_catalog->installAsFactory();
        server().withCatalogue([&](const sim::Catalogue& catalogue) { m_id = catalogue.videos().front().id; });
        screen = KNVideoDetailViewController::make({ .videoID = m_id, .autoPlay = autoPlay });
    }

    void TearDown() override
    {
        // The flag lives for the process; a screen left on screen at the end keeps it set.
        MovieFullscreen::set(false);
        OfflineFeatures::setEnabled(true);
        (void)platform::auth::OAuth2SignInController::removeAuthFromKeychainForName(KNOAuthCredentials::kKeychainItemName);
        screen.reset();
        platform::media::resetMediaPlayerFactory();
        BrowseTest::TearDown();
    }

    // Signed in for the feed requests and for the screens' sign-in check alike.
    void signInEverywhere()
    {
        const std::string token = server().issueAccessToken();
        signIn(token);
        auto auth = std::make_shared<platform::auth::OAuth2Authentication>(YCYouTubeSessionService::oauthConfiguration().provider, "id", "secret");
        ASSERT_TRUE(auth->setKeysForResponse(R"({"access_token":")" + token + R"(","refresh_token":"r","expires_in":3600})"));
        ASSERT_TRUE(platform::auth::OAuth2SignInController::saveParamsToKeychainForName(KNOAuthCredentials::kKeychainItemName, *auth));
    }

    bool waitForVideo() { return waitFor([&] { return screen->video() != nullptr; }); }
    // Until the screen's player has opened its media and plays.
    bool waitForPlaying(const std::shared_ptr<YCVideoDetailViewController>& shown)
    {
        return waitFor([&] {
            const auto& player = shown->playback().moviePlayerController();
            return player && player->hasOpenedMedia() && player->playbackState() == YCMoviePlayerController::Playing;
        });
    }

    // Puts the shown video into the store in the state given.
    void storeVideo(std::int32_t state)
    {
        auto fields = screen->playback().video();
        ASSERT_TRUE(fields);
        auto video = StoreServices::shared().cache->insertVideoOfGDataVideo(*fields, "360p");
        ASSERT_TRUE(video.ok());
        (*video)->setState(state);
        StoreServices::shared().stack->saveContext();
    }

    std::vector<std::string> alertTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& dialog : platform::ui::AlertPresenter::shared().history())
            if (auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(dialog))
                titles.push_back(alert->title());
        return titles;
    }

    // The stand-in's playlist of the default user that is longer than two pages of 50
    // (found through the public list of that user's playlists).
    std::shared_ptr<const platform::gdata::Entry> longPlaylist()
    {
        auto list = YCBaseTableFactory::playlistListViewControllerWithURL(feedUrl("/feeds/api/users/" + server().defaultUser() + "/playlists"), false, false, nullptr, true);
        list->reload();
        if (!waitLoaded(list) || !list->results())
            return nullptr;
        for (const auto& entry : *list->results())
            if (entry && entry->countHint() > 60)
                return entry;
        return nullptr;
    }

    std::shared_ptr<platform::media::ManualMediaCatalog> m_catalog = std::make_shared<platform::media::ManualMediaCatalog>();
    std::shared_ptr<YCVideoDetailViewController> screen;
    std::string m_id;
};

} // namespace kinora::testing
