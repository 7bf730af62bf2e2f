#pragma once

#include "cache/CoreDataStack.h"
#include "cache/KNFolder.h"
#include "cache/KNVideo.h"
#include "cache/PlayingVideoQuery.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataCacheService.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCCoreDataPBPlaylistService.h"
#include "cache/YCCoreDataPBVideoService.h"
#include "cache/YCVideoDownloadService.h"
#include "core/Localized.h"
#include "core/OfflineFeatures.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/browse/YCViewControllerFactory.h"
#include "ui/browse/KNVideoPlaceholderViewController.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/library/YCCoreDataListViewController.h"
#include "ui/library/YCLibraryScenes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kinora::testing {

// Plays the videos whose IDs it holds, as far as the store's deleting rules ask.
class LibraryFakePlayer : public PlayingVideoQuery {
public:
    bool isPlayingVideo(const KNVideo& video) const override { return playing.contains(video.videoID()); }
    std::set<std::string> playing;
};

// The library's screens on a fresh installation (phone or tablet): the store services on
// the test's home with dates one second apart per stamp, a download manager that queues
// without downloading, players that only count time, and the screen shown in a
// navigation controller inside the main tab bar.
class LibraryTest : public ::testing::Test {
public:
    void open(platform::ui::UserInterfaceIdiom idiom = platform::ui::UserInterfaceIdiom::Phone)
    {
        env = std::make_unique<UiTestEnvironment>(idiom);
        OfflineFeatures::setEnabled(true);
        registerLibraryScenes();
        YCViewControllerFactory::setFactory(nullptr);
        catalog = std::make_shared<platform::media::ManualMediaCatalog>();
        catalog->setDefaultDuration(60.0);
        platform::media::setMediaPlayerFactory([catalog = catalog] { return catalog->makePlayer(); });
        auto stack = std::make_shared<CoreDataStack>();
        stack->setDateSourceForTesting([this] { return platform::Date {} + std::chrono::hours(24 * 365 * 50) + std::chrono::seconds(++m_seconds); });
        StoreServices::setShared(StoreServices::create(stack));
        services().cache->setPlayingVideoQuery(player);
        YCVideoDownloadService::Configuration configuration;
        configuration.cache = services().cache;
        configuration.folders = services().folder;
        configuration.runsDownloads = false;
        downloads = YCVideoDownloadService::create(std::move(configuration));
        YCVideoDownloadService::setSharedService(downloads);
    }

    void TearDown() override
    {
        if (!env)
            return;
        env->app.mainLoop().runUntilIdle();
        tabBar.reset();
        navigation.reset();
        if (env->driver)
            env->driver->setRootViewController(nullptr);
        YCVideoDownloadService::setSharedService(nullptr);
        downloads.reset();
        StoreServices::setShared({});
        platform::media::resetMediaPlayerFactory();
        YCViewControllerFactory::setFactory(nullptr);
        env.reset();
    }

    const StoreServices& services() const { return StoreServices::shared(); }
    platform::ui::TestDriver& driver() { return *env->driver; }

    static std::string id(int n)
    {
        std::string text = "video" + std::to_string(n);
        return text + std::string(11 - text.size(), '_');
    }

    // A video put in the store as a download of the feed entry would be (queued, into the
    // cache destination), then given the state and folder asked for.
    std::shared_ptr<KNVideo> addVideo(int n, std::int32_t state = KNVideoState::Finished, const std::string& title = {},
        const std::string& author = "Author", const std::string& folder = {})
    {
        auto video = services().cache->insertVideoOfGDataVideo({ id(n), title.empty() ? "Title " + std::to_string(n) : title, author, "", 60 }, "360p");
        EXPECT_TRUE(video.ok());
        if (!video.ok())
            return nullptr;
        if (!folder.empty() && folder != "Cache") {
            if (!services().folder->folderNamed(folder))
                services().folder->creatFolderNamed(folder);
            services().folder->addVideos({ *video }, "Cache", folder);
        }
        if (state != KNVideoState::Queued) {
            (*video)->setState(state);
            if (state == KNVideoState::Finished)
                (*video)->setSize(1000);
            services().stack->saveContext();
        }
        return *video;
    }

    void addWatched(int n, const std::string& title = {}, const std::string& author = "Author")
    {
        ASSERT_TRUE(services().history->insertVideoOfGDataVideo({ id(n), title.empty() ? "Watched " + std::to_string(n) : title, author, "", 75 }));
    }

    // The screen as the first screen of the only tab of a main tab bar.
    void show(const std::shared_ptr<platform::ui::ViewController>& screen)
    {
        navigation = std::make_shared<YCNavigationController>(screen);
        showTab(navigation);
    }
    void showTab(const std::shared_ptr<platform::ui::ViewController>& tab)
    {
        tabBar = std::make_shared<KNTabBarController>();
        tabBar->setViewControllers({ tab });
        driver().setRootViewController(tabBar);
        driver().finishAnimations();
    }

    // What the rows of a list view show, top to bottom (only rows that have cells).
    static std::vector<std::string> rowTexts(YZListViewProtocol& list, const std::function<std::string(platform::ui::View&)>& text)
    {
        std::vector<std::string> texts;
        list.scrollView().layoutIfNeeded();
        const int rows = list.numberOfItemsInSection(0);
        for (int row = 0; row < rows; ++row)
            if (auto cell = list.cellForItemAtIndexPath({ 0, row }))
                texts.push_back(text(*cell));
        return texts;
    }

    // The cell of a row of the list, laid out.
    static std::shared_ptr<platform::ui::View> cellAt(YZListViewProtocol& list, int row)
    {
        list.scrollView().layoutIfNeeded();
        auto cell = list.cellForItemAtIndexPath({ 0, row });
        if (cell)
            cell->layoutIfNeeded();
        return cell;
    }

    std::vector<std::string> alertTitles() const
    {
        std::vector<std::string> titles;
        for (const auto& dialog : platform::ui::AlertPresenter::shared().history())
            if (dialog->kind() == platform::ui::Dialog::Kind::Alert)
                titles.push_back(dialog->title());
        return titles;
    }

    // Chooses a button of the action sheet in front by title (the driver's search by text
    // would also find the bar button the sheet came from).
    bool chooseInSheet(const std::string& title)
    {
        auto sheet = driver().topActionSheet();
        if (!sheet || sheet->indexOfButtonWithTitle(title) < 0)
            return false;
        sheet->clickButtonAtIndex(sheet->indexOfButtonWithTitle(title));
        driver().finishAnimations();
        return !sheet->visible();
    }

    // Types into the search bar as a person would.
    void search(YCCoreDataListViewController& list, const std::string& text)
    {
        ASSERT_TRUE(list.searchBar());
        ASSERT_TRUE(driver().tap(list.searchBar()->searchField()));
        driver().type(text);
        driver().finishAnimations();
    }

    std::unique_ptr<UiTestEnvironment> env;
    std::shared_ptr<platform::media::ManualMediaCatalog> catalog;
    std::shared_ptr<LibraryFakePlayer> player = std::make_shared<LibraryFakePlayer>();
    std::shared_ptr<YCVideoDownloadService> downloads;
    std::shared_ptr<YCNavigationController> navigation;
    std::shared_ptr<KNTabBarController> tabBar;

private:
    std::int64_t m_seconds { 0 };
};

} // namespace kinora::testing
