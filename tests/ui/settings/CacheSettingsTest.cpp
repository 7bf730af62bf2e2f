/*
 * Drives the cache settings page through the UI test driver and checks what it shows, what it
 * stores and what it announces. CacheSettingsTest opens the page from the phone storyboard inside
 * a new navigation controller. It also offers helpers that tap a row, pick an entry by its text
 * and read a key straight from the preferences file. Two parameterized suites build on it. One
 * checks when the quality rows of the automatic and one-tap sections appear. The other runs a
 * table of changes, each a callback that works the UI, and compares the stored value, the single
 * announcement and the row detail afterwards.
 */
#include "cache/YCCoreDataService.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/foundation/Directories.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "ui/settings/YCSettingsCacheViewController.h"

#include <functional>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class CacheSettingsTest : public SettingsTest {
protected:
    // Quality selection is set before the page goes into the navigation controller and becomes the
    // root, so the table is first laid out with it; without an argument the page's own setting is
    // left alone. A failed cast records a failure and returns null, so callers still need
    // ASSERT_TRUE on the result.
    std::shared_ptr<YCSettingsCacheViewController> openCache(std::optional<bool> qualitySelection = std::nullopt)
    {
        auto page = std::dynamic_pointer_cast<YCSettingsCacheViewController>(
            KNScenes::commonStoryboardPhone()->instantiateViewControllerWithIdentifier("KNSettingsCacheViewController"));
        EXPECT_TRUE(page);
        if (!page)
            return nullptr;
        if (qualitySelection)
            page->setQualitySelectionEnabled(*qualitySelection);
        navigation = std::make_shared<YCNavigationController>(page);
        env.driver->setRootViewController(navigation);
        env.driver->finishAnimations();
        return page;
    }
    // Taps a row of the page and waits for what it pushes.
    void tapRow(const YCSettingsCacheViewController& page, int section, int row = 0)
    {
        // Laying out first makes the cell at that index path available to tap; a failed ASSERT
        // here returns only from this helper, and the calling test goes on.
        page.tableView()->layoutIfNeeded();
        ASSERT_TRUE(env.driver->tap(page.tableView()->cellForRowAtIndexPath({ section, row }))) << section << "," << row;
        env.driver->finishAnimations();
    }
    // Taps whatever view shows exactly this text, such as an entry of a picker pushed by tapRow,
    // then waits out the resulting animation.
    void choose(const std::string& entry)
    {
        ASSERT_TRUE(env.driver->tapText(entry)) << entry;
        env.driver->finishAnimations();
    }
    // The value as the preferences file on disk holds it.
    static platform::Value storedOnDisk(const std::string& key)
    {
        // Reopening the file, rather than asking Preferences, fails the check when a value was set
        // in memory but not yet written.
        return platform::UserDefaults::open(platform::Directories::current().preferencesFile)->objectForKey(key);
    }
};

TEST_F(CacheSettingsTest, AFreshInstallationShowsTheDefaults)
{
    auto page = openCache();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), localized("Cache"));
    // Five sections of one row each; the quality rows of sections 3 and 4 stay hidden while their
    // switches are off.
    EXPECT_EQ(rowCounts(page->tableView()), (std::vector<int> { 1, 1, 1, 1, 1 }));
    EXPECT_EQ(textOf(page->tableView(), 0), localized("Max Cache"));
    EXPECT_EQ(detailOf(page->tableView(), 0), std::to_string(YCVideoDownloadService::maxDownload()));
    EXPECT_EQ(detailOf(page->tableView(), 2), "Cache");
    EXPECT_FALSE(switchOf(page->tableView(), 1)->isOn());
    EXPECT_FALSE(switchOf(page->tableView(), 3)->isOn());
    EXPECT_FALSE(switchOf(page->tableView(), 4)->isOn());
    for (const char* footer : { "Max Cache Warnning", "Cache_WiFi_Only_Detail", "Auto_Cach_Detail", "Quick_Cache_Detail" })
        EXPECT_TRUE(env.driver->findByText(localized(footer))) << footer;
    // Turning automatic downloads on shows their quality row with the stored quality.
    ASSERT_TRUE(env.driver->tap(switchOf(page->tableView(), 3)));
    env.driver->finishAnimations();
    EXPECT_EQ(rowCounts(page->tableView()), (std::vector<int> { 1, 1, 1, 2, 1 }));
    EXPECT_EQ(detailOf(page->tableView(), 3, 1), "360p");
}

// One combination of the page's quality selection flag and the stored state of both download
// switches, with the row count expected in each of the two switch sections.
struct QualityRowCase {
    std::string name;
    bool qualitySelection;
    bool switchesOn;
    int rows;
};

// Lets gtest print a case by its name.
void PrintTo(const QualityRowCase& c, std::ostream* os) { *os << c.name; }

class CacheQualityRowTest : public CacheSettingsTest, public ::testing::WithParamInterface<QualityRowCase> { };

TEST_P(CacheQualityRowTest, AQualityRowOnlyWithItsSwitchOnAndQualitySelection)
{
    const auto& c = GetParam();
    // Both switches are stored before the page opens, so its first layout reflects them.
    Preferences::setBool(c.switchesOn, keys::kAutoDownload);
    Preferences::setBool(c.switchesOn, keys::kQuickDownload);
    auto page = openCache(c.qualitySelection);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(YCSettingsCacheViewController::kAutoCacheSection), c.rows);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(YCSettingsCacheViewController::kQuickCacheSection), c.rows);
    // Switching them changes nothing about the rows when quality selection is off.
    ASSERT_TRUE(env.driver->tap(switchOf(page->tableView(), YCSettingsCacheViewController::kAutoCacheSection)));
    env.driver->finishAnimations();
    // Tapping flips the automatic switch. With selection on and the switches off, it turns on and
    // the section grows to 2 rows. With the switches on, it turns off and the section shrinks to
    // 1. With selection off, the section stays at 1 either way.
    const int after = c.qualitySelection && !c.switchesOn ? 2 : 1;
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(YCSettingsCacheViewController::kAutoCacheSection), after);
}

INSTANTIATE_TEST_SUITE_P(Cases, CacheQualityRowTest,
    ::testing::Values(QualityRowCase { "SelectionOnSwitchesOn", true, true, 2 }, QualityRowCase { "SelectionOnSwitchesOff", true, false, 1 },
        QualityRowCase { "SelectionOffSwitchesOn", false, true, 1 }, QualityRowCase { "SelectionOffSwitchesOff", false, false, 1 }),
    [](const ::testing::TestParamInfo<QualityRowCase>& info) { return info.param.name; });

// Who is to announce a change.
enum class Poster { None, Page, WifiMonitor, DownloadManager };

// A single setting change. change works the page through the fixture, key and stored give the
// preference and its expected value, and notification and poster give the one announcement
// expected, or none when poster is None.
struct ChangeCase {
    std::string name;
    std::function<void(CacheSettingsTest&, YCSettingsCacheViewController&)> change;
    std::string key;
    platform::Value stored;
    std::string notification;
    Poster poster;
    // The row that shows the new value, and what it shows.
    int section;
    int row;
    std::string detail;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

// The callbacks receive a CacheSettingsTest reference, through which the protected helpers can't
// be called. These public wrappers let them cast to this class, which each running fixture really
// is, and call the helpers.
class CacheChangeTest : public CacheSettingsTest, public ::testing::WithParamInterface<ChangeCase> {
public:
    void tapRowOf(YCSettingsCacheViewController& page, int section, int row = 0) { tapRow(page, section, row); }
    void chooseEntry(const std::string& entry) { choose(entry); }
    void tapSwitch(YCSettingsCacheViewController& page, int section)
    {
        ASSERT_TRUE(env.driver->tap(switchOf(page.tableView(), section)));
        env.driver->finishAnimations();
    }
};

TEST_P(CacheChangeTest, EachChangeIsWrittenThroughAndAnnouncedToTheDownloadManager)
{
    const auto& c = GetParam();
    // The Travel folder is created before the page opens so the Destination case can pick it.
    ASSERT_TRUE(StoreServices::shared().folder->creatFolderNamed("Travel"));
    auto page = openCache();
    ASSERT_TRUE(page);
    struct Posted {
        std::string name;
        const void* object;
    };
    std::vector<Posted> posted;
    std::vector<platform::ObserverToken> tokens;
    // Each observer records the name and sender of the three announcements the cases expect, so an
    // extra or misdirected post fails the count or sender check.
    for (const char* name : { YCSettingsMaxDownloadChangedNotification, platform::kReachabilityChangedNotification,
             KNVideoDownloadQuickCacheChangedNotification })
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, [&posted](const platform::Notification& n) {
            posted.push_back({ n.name, n.object });
        }));

    c.change(*this, *page);

    EXPECT_EQ(Preferences::objectForKey(c.key), c.stored);
    EXPECT_EQ(storedOnDisk(c.key), c.stored) << "written through at once";
    if (c.poster == Poster::None) {
        EXPECT_TRUE(posted.empty());
    } else {
        // The sender is the page for the parallel download count, the fixture's wifi monitor for
        // the Wi-Fi only switch, and the shared download service for the one-tap switch.
        const void* expected = c.poster == Poster::Page ? static_cast<const void*>(page.get())
            : c.poster == Poster::WifiMonitor                 ? static_cast<const void*>(wifi.get())
                                                              : static_cast<const void*>(YCVideoDownloadService::sharedService().get());
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, c.notification);
        EXPECT_EQ(posted[0].object, expected);
    }
    // Back on the page, the row shows the new value.
    if (navigation->topViewController() != page) {
        ASSERT_TRUE(env.driver->tapId("NavigationBackButton"));
        env.driver->finishAnimations();
    }
    EXPECT_EQ(detailOf(page->tableView(), c.section, c.row), c.detail);
}

// For example, ParallelDownloads taps row 0 and picks "1". It then expects kMaxDownload to hold 1,
// one YCSettingsMaxDownloadChangedNotification from the page, and "1" in row 0. Qualities are
// stored as indexes, with 240p as 0 and 1080p as 3.
INSTANTIATE_TEST_SUITE_P(Changes, CacheChangeTest,
    ::testing::Values(
        ChangeCase { "ParallelDownloads",
            [](CacheSettingsTest& t, YCSettingsCacheViewController& p) {
                static_cast<CacheChangeTest&>(t).tapRowOf(p, 0);
                static_cast<CacheChangeTest&>(t).chooseEntry("1");
            },
            keys::kMaxDownload, platform::Value(1), YCSettingsMaxDownloadChangedNotification, Poster::Page, 0, 0, "1" },
        ChangeCase { "WiFiOnly", [](CacheSettingsTest& t, YCSettingsCacheViewController& p) { static_cast<CacheChangeTest&>(t).tapSwitch(p, 1); },
            keys::kCacheInWiFiOnly, platform::Value(true), platform::kReachabilityChangedNotification, Poster::WifiMonitor, 2, 0, "Cache" },
        ChangeCase { "Destination",
            [](CacheSettingsTest& t, YCSettingsCacheViewController& p) {
                static_cast<CacheChangeTest&>(t).tapRowOf(p, 2);
                static_cast<CacheChangeTest&>(t).chooseEntry("Travel");
            },
            keys::kCacheDestination, platform::Value("Travel"), "", Poster::None, 2, 0, "Travel" },
        ChangeCase { "AutomaticDownload", [](CacheSettingsTest& t, YCSettingsCacheViewController& p) { static_cast<CacheChangeTest&>(t).tapSwitch(p, 3); },
            keys::kAutoDownload, platform::Value(true), "", Poster::None, 3, 1, "360p" },
        ChangeCase { "AutomaticQuality",
            [](CacheSettingsTest& t, YCSettingsCacheViewController& p) {
                auto& test = static_cast<CacheChangeTest&>(t);
                // The automatic switch is turned on first so that its quality row at section 3,
                // row 1 exists to be tapped.
                test.tapSwitch(p, 3);
                test.tapRowOf(p, 3, 1);
                test.chooseEntry("1080p");
            },
            keys::kAutoDownloadQuality, platform::Value(3), "", Poster::None, 3, 1, "1080p" },
        ChangeCase { "OneTapDownload", [](CacheSettingsTest& t, YCSettingsCacheViewController& p) { static_cast<CacheChangeTest&>(t).tapSwitch(p, 4); },
            keys::kQuickDownload, platform::Value(true), KNVideoDownloadQuickCacheChangedNotification, Poster::DownloadManager, 4, 1, "360p" },
        ChangeCase { "OneTapQuality",
            [](CacheSettingsTest& t, YCSettingsCacheViewController& p) {
                auto& test = static_cast<CacheChangeTest&>(t);
                // Writing the preference directly, unlike tapping switch 4, is expected to post
                // nothing. The reload makes the table show the quality row at section 4, row 1.
                Preferences::setBool(true, keys::kQuickDownload);
                p.tableView()->reloadData();
                test.tapRowOf(p, 4, 1);
                test.chooseEntry("240p");
            },
            keys::kQuickDownloadQuality, platform::Value(0), "", Poster::None, 4, 1, "240p" }),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST_F(CacheSettingsTest, TheDestinationFollowsARenameAndAnOpenPickerClosesWhenItsFolderIsDeleted)
{
    const auto& folders = StoreServices::shared().folder;
    auto travel = folders->creatFolderNamed("Travel");
    ASSERT_TRUE(travel);
    Preferences::setString("Travel", keys::kCacheDestination);
    auto page = openCache();
    EXPECT_EQ(detailOf(page->tableView(), 2), "Travel");

    ASSERT_TRUE(folders->renameFolder(travel, "Trips").ok());
    // After settling, the page shows the new folder name without being reopened.
    env.driver->settle();
    EXPECT_EQ(detailOf(page->tableView(), 2), "Trips");

    tapRow(*page, 2);
    auto picker = page->destinationSelectionViewController();
    ASSERT_TRUE(picker);
    ASSERT_EQ(navigation->topViewController(), picker);
    EXPECT_EQ(picker->title(), localized("Destination_Folder"));
    // The picker lists the folder names in the folder service's order and selects the current
    // destination, here Trips.
    EXPECT_EQ(picker->selections(), folders->folderNameList());
    EXPECT_EQ(picker->selectedIndex(), folders->selectedFolderIndex());
    EXPECT_EQ(picker->selections()[static_cast<std::size_t>(picker->selectedIndex())], "Trips");

    // Deleting the chosen folder pops the picker, leaving the page alone on the stack. It also
    // sends the destination back to "Cache", both on the page and in the download service.
    folders->deleteObject(folders->folderNamed("Trips"));
    env.driver->settle();
    EXPECT_EQ(navigation->topViewController(), page) << "the picker of a deleted folder closes";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(detailOf(page->tableView(), 2), "Cache");
    EXPECT_EQ(YCVideoDownloadService::cacheDestination(), "Cache");
}

TEST_F(CacheSettingsTest, TheOneTapSwitchShowsOffWithoutTheOfflineFeatures)
{
    Preferences::setBool(true, keys::kQuickDownload);
    // The stored one-tap preference is true, but with offline features off the switch reads off
    // and its quality row stays hidden.
    OfflineFeatures::setEnabled(false);
    auto page = openCache();
    EXPECT_FALSE(switchOf(page->tableView(), 4)->isOn());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(4), 1);
}

} // namespace
