/*
 * Provides the fixture and helpers shared by the settings UI tests. SetUp wires fresh store
 * services, a Wi-Fi monitor forced reachable, a download service that never downloads, and
 * application hooks whose launcher and terminate record into fixture members. TearDown drains the
 * main loop, drops the screens and then the services, so no shared service outlives the test. open
 * instantiates a storyboard page and shows it as the root of a navigation controller; the static
 * helpers read a table's rows after forcing layout.
 */
#pragma once

#include "app/KNApplicationHooks.h"
#include "cache/CoreDataStack.h"
#include "cache/StoreServices.h"
#include "cache/YCCoreDataFolderService.h"
#include "cache/YCCoreDataHistoryService.h"
#include "cache/YCVideoDownloadService.h"
#include "core/OfflineFeatures.h"
#include "platform/foundation/Reachability.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCApplicationHooks.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/settings/YCSettingSwitchCell.h"
#include "ui/settings/YCSettingsScenes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kinora::testing {

// Records the helpers a screen would start, starting none.
class SettingsRecordingLauncher : public platform::ProcessLauncher {
public:
    // Keeps every argument vector and reports success, so the screen carries on as if the helper
    // had started.
    platform::Status launch(const std::vector<std::string>& argv) override
    {
        launched.push_back(argv);
        return platform::success();
    }
    std::vector<std::vector<std::string>> launched;
};

// The settings pages on a fresh installation: the store services on the test's home, a
// download manager that keeps its rules without downloading and watches a Wi-Fi monitor
// whose answer the test sets, the screens' hooks to the application delegate, a launcher
// that records, and the page shown as the first screen of a navigation controller.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with offline features on; tests that want them off change this after
        // SetUp.
        OfflineFeatures::setEnabled(true);
        // Scenes are registered before any page is instantiated from the storyboard.
        registerSettingsScenes();
        // Reset clears hooks left by an earlier test and installApplicationHooks connects them to
        // the delegate; the launcher and terminate hooks are set after that so the installation
        // does not replace them.
        YCApplicationHooks::reset();
        installApplicationHooks();
        YCApplicationHooks::shared().launcher = launcher;
        // Counts terminations instead of ending the test process.
        YCApplicationHooks::shared().terminate = [this] { ++terminations; };
        StoreServices::setShared(StoreServices::create(std::make_shared<CoreDataStack>()));
        // The monitor watches a path under the test's home, and its answer is then forced to
        // reachable.
        wifi = platform::Reachability::create(env.app.home() / "no-interfaces");
        wifi->setReachableForTesting(true);
        env.delegate->setReachWifi(wifi);
        YCVideoDownloadService::Configuration configuration;
        configuration.cache = StoreServices::shared().cache;
        configuration.folders = StoreServices::shared().folder;
        configuration.reachWifi = wifi;
        // The download service keeps its rules but starts no downloads.
        configuration.runsDownloads = false;
        YCVideoDownloadService::setSharedService(YCVideoDownloadService::create(std::move(configuration)));
    }

    void TearDown() override
    {
        // Runs pending main-loop work first, while pages and services still exist.
        env.app.mainLoop().runUntilIdle();
        // The navigation controller and the driver's root are released before the services the
        // pages use are removed.
        navigation.reset();
        env.driver->setRootViewController(nullptr);
        YCVideoDownloadService::setSharedService(nullptr);
        StoreServices::setShared({});
        YCApplicationHooks::reset();
        OfflineFeatures::setEnabled(true);
    }

    // A page of the phone's storyboard as the first screen of a navigation controller.
    template<typename Page>
    std::shared_ptr<Page> open(const std::string& scene)
    {
        auto page = std::dynamic_pointer_cast<Page>(KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(scene));
        // Names the scene in the failure when it is missing or of another type, and returns null
        // so callers can assert on it.
        EXPECT_TRUE(page) << scene;
        if (!page)
            return nullptr;
        navigation = std::make_shared<YCNavigationController>(page);
        env.driver->setRootViewController(navigation);
        // Lets the page appear and lay out before the test taps on it.
        env.driver->finishAnimations();
        return page;
    }

    // Returns the switch of a section's first row, or null when that cell is not a switch cell.
    static std::shared_ptr<platform::ui::Switch> switchOf(const std::shared_ptr<platform::ui::TableView>& table, int section)
    {
        // Layout first so cells for the visible rows exist.
        table->layoutIfNeeded();
        auto cell = std::dynamic_pointer_cast<YCSettingSwitchCell>(table->cellForRowAtIndexPath({ section, 0 }));
        return cell ? cell->switchControl() : nullptr;
    }
    static std::string textOf(const std::shared_ptr<platform::ui::TableView>& table, int section, int row = 0)
    {
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath({ section, row });
        // "(no row)" stands for a missing cell, so a comparison fails with a readable value.
        return cell ? cell->textLabel()->text() : "(no row)";
    }
    static std::string detailOf(const std::shared_ptr<platform::ui::TableView>& table, int section, int row = 0)
    {
        table->layoutIfNeeded();
        auto cell = table->cellForRowAtIndexPath({ section, row });
        // Also "(no row)" when the cell has no detail label.
        return cell && cell->detailTextLabel() ? cell->detailTextLabel()->text() : "(no row)";
    }
    static std::vector<int> rowCounts(const std::shared_ptr<platform::ui::TableView>& table)
    {
        std::vector<int> counts;
        for (int section = 0; section < table->numberOfSections(); ++section)
            counts.push_back(table->numberOfRowsInSection(section));
        return counts;
    }

    UiTestEnvironment env;
    std::shared_ptr<SettingsRecordingLauncher> launcher = std::make_shared<SettingsRecordingLauncher>();
    std::shared_ptr<platform::Reachability> wifi;
    std::shared_ptr<YCNavigationController> navigation;
    // Incremented by the terminate hook installed in SetUp.
    int terminations { 0 };
};

} // namespace kinora::testing
