/*
 * Checks the online and offline player settings pages: their defaults, how a quality choice and
 * the switches are stored, and which rows push a page. Unlike the other settings tests, this
 * fixture stands alone. open registers the scenes, builds the page from the phone storyboard and
 * installs it in a new navigation controller as the driver's root, replacing any page opened
 * before. Two static helpers read the switch or the detail text of row 0 of a section.
 */
#include "core/PreferenceKeys.h"
#include "core/YCSettings.h"
#include "platform/ui/Switch.h"
#include "tests/ui/UiTestEnvironment.h"
#include "core/Localized.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/settings/YCSettingSwitchCell.h"
#include "ui/settings/YCSettingsLocalPlaybackViewController.h"
#include "ui/settings/YCSettingsPlaybackViewController.h"

#include "ui/settings/YCSettingsScenes.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

class PlaybackSettingsTest : public ::testing::Test {
protected:
    template<typename Page>
    std::shared_ptr<Page> open(const std::string& scene)
    {
        registerSettingsScenes();
        auto page = std::dynamic_pointer_cast<Page>(KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier(scene));
        navigation = std::make_shared<YCNavigationController>(page);
        env.driver->setRootViewController(navigation);
        return page;
    }
    static std::shared_ptr<Switch> switchOf(const std::shared_ptr<TableView>& table, int section)
    {
        // Yields null instead of a switch when row 0 of the section is not a switch cell.
        auto cell = std::dynamic_pointer_cast<YCSettingSwitchCell>(table->cellForRowAtIndexPath({ section, 0 }));
        return cell ? cell->switchControl() : nullptr;
    }
    static std::string detailOf(const std::shared_ptr<TableView>& table, int section)
    {
        return table->cellForRowAtIndexPath({ section, 0 })->detailTextLabel()->text();
    }

    kinora::testing::UiTestEnvironment env;
    std::shared_ptr<YCNavigationController> navigation;
};

TEST_F(PlaybackSettingsTest, AFreshInstallationShowsTheDefaults)
{
    auto online = open<YCSettingsPlaybackViewController>("KNSettingsPlaybackViewController");
    ASSERT_NE(online, nullptr);
    EXPECT_EQ(online->title(), "Online Player");
    EXPECT_EQ(detailOf(online->tableView(), 0), "360p");
    // Defaults: quality 360p, background video on and automatic full screen off; the offline
    // page's background playback switch starts on.
    EXPECT_TRUE(switchOf(online->tableView(), 1)->isOn());
    EXPECT_FALSE(switchOf(online->tableView(), 2)->isOn());
    EXPECT_NE(env.driver->findByText(localized("Video_Quality_Detail")), nullptr);

    auto offline = open<YCSettingsLocalPlaybackViewController>("YCSettingsLocalPlaybackViewController");
    ASSERT_NE(offline, nullptr);
    EXPECT_EQ(offline->title(), "Offline Player");
    EXPECT_TRUE(switchOf(offline->tableView(), 0)->isOn());
}

TEST_F(PlaybackSettingsTest, ChoosingAQualityStoresItAtOnceAndThePageFollows)
{
    auto online = open<YCSettingsPlaybackViewController>("KNSettingsPlaybackViewController");
    ASSERT_TRUE(env.driver->tapText("Video Quality"));
    env.driver->finishAnimations();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->title(), "Quality");
    ASSERT_TRUE(env.driver->tapText("1080p"));
    // The quality is checked while the picker is still on top, so it must be stored on the tap
    // itself; 1080p is stored as 3.
    EXPECT_EQ(YCSettings::playbackQuality(), 3) << "stored before going back";
    ASSERT_TRUE(env.driver->tapId("NavigationBackButton"));
    env.driver->finishAnimations();
    EXPECT_EQ(detailOf(online->tableView(), 0), "1080p");
    EXPECT_FALSE(online->tableView()->indexPathForSelectedRow()) << "deselected on return";
}

TEST_F(PlaybackSettingsTest, SwitchesWriteTheirPreferenceAndOnlyTheQualityRowSelects)
{
    auto online = open<YCSettingsPlaybackViewController>("KNSettingsPlaybackViewController");
    env.driver->tap(switchOf(online->tableView(), 1));
    env.driver->tap(switchOf(online->tableView(), 2));
    EXPECT_FALSE(YCSettings::allowBackgroundVideo());
    EXPECT_TRUE(YCSettings::autoFullscreen());
    // Reopening the defaults rereads them from disk, so this check fails for a value held only in
    // memory.
    env.app.reopenDefaults();
    EXPECT_TRUE(YCSettings::autoFullscreen()) << "synchronized to disk";

    // Row 0 of section 2 is the full screen switch row, so tapping its label pushes nothing.
    env.driver->tap(online->tableView()->cellForRowAtIndexPath({ 2, 0 })->textLabel());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    auto offline = open<YCSettingsLocalPlaybackViewController>("YCSettingsLocalPlaybackViewController");
    env.driver->tap(switchOf(offline->tableView(), 0));
    EXPECT_FALSE(YCSettings::allowBackgroundLocalVideo());
    env.driver->tap(offline->tableView()->cellForRowAtIndexPath({ 0, 0 })->textLabel());
    EXPECT_FALSE(offline->tableView()->indexPathForSelectedRow());
}

TEST_F(PlaybackSettingsTest, WithoutOfflineFeaturesTheOnlinePageIsThePlayer)
{
    // With setMise(false), the online page is titled just "Player" instead of "Online Player".
    env.delegate->setMise(false);
    auto online = open<YCSettingsPlaybackViewController>("KNSettingsPlaybackViewController");
    EXPECT_EQ(online->title(), "Player");
}

} // namespace
