/*
 * Exercises the settings root page and the general page through the SettingsTest fixture, which
 * shows a page as the first screen of a navigation controller and records launched helpers and
 * terminations. Parameterized suites check which sections and rows the root shows for each
 * offline-feature setting, and which page each leading row pushes. Plain tests cover the
 * bug-report mail, the support page, the stored switches and resetting the history. The language
 * test builds the real tab bar, picks German in the picker, checks that tab, "More" grid and page
 * titles change at once, and then answers the restart alert.
 */
#include "app/YCAppDelegate.h"
#include "cache/YCCoreDataHistoryService.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "core/ProductSwitches.h"
#include "platform/app/Application.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "ui/chrome/KNMainTabs.h"
#include "ui/chrome/YCMoreViewController.h"
#include "ui/settings/KNBugReportMail.h"
#include "ui/settings/KNSettingsViewController.h"
#include "ui/settings/YCSettingsGeneralViewController.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

// One expected layout of the root page: rows holds the row count of each section in order, and
// titles holds the text of every row in section-then-row order, so an empty section adds a 0 to
// rows but nothing to titles.
struct RootCase {
    std::string name;
    bool offlineFeatures;
    std::vector<int> rows;
    std::vector<std::string> titles;
};

// Lets gtest name a case by its name field in failure messages instead of dumping the struct's
// bytes.
void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class SettingsRootTest : public SettingsTest, public ::testing::WithParamInterface<RootCase> { };

TEST_P(SettingsRootTest, TheOfflineFeaturesDecideTheSections)
{
    const auto& c = GetParam();
    // Set after SetUp, which turns the features on, and before the page is opened and laid out.
    OfflineFeatures::setEnabled(c.offlineFeatures);
    auto root = open<KNSettingsViewController>("KNSettingsViewController");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->title(), "Settings");
    // With the features on the expected counts are {1, 1, 1, 1, 2, 0}: six sections, the fifth
    // holding both "Support Page" and "Report a Bug" and the last empty; with them off there are
    // two one-row sections.
    EXPECT_EQ(rowCounts(root->tableView()), c.rows);
    std::vector<std::string> titles;
    // Walks sections then rows so the order matches c.titles; textOf yields "(no row)" for a
    // missing cell, which then shows up as a mismatch.
    for (int section = 0; section < root->tableView()->numberOfSections(); ++section)
        for (int row = 0; row < root->tableView()->numberOfRowsInSection(section); ++row)
            titles.push_back(textOf(root->tableView(), section, row));
    EXPECT_EQ(titles, c.titles);
}

// The name generator takes RootCase::name, so the instances end in OfflineFeaturesOn and
// OfflineFeaturesOff.
INSTANTIATE_TEST_SUITE_P(Switch, SettingsRootTest,
    ::testing::Values(RootCase { "OfflineFeaturesOn", true, { 1, 1, 1, 1, 2, 0 },
                          { "General", "Online Player", "Offline Player", "Downloads", "Support Page", "Report a Bug" } },
        RootCase { "OfflineFeaturesOff", false, { 1, 1 }, { "General", "Player" } }),
    [](const ::testing::TestParamInfo<RootCase>& info) { return info.param.name; });

// The visible text of a leading root row and the storyboard identifier of the page that row is
// expected to push.
struct PushCase {
    std::string row;
    std::string scene;
};

class SettingsRootPushTest : public SettingsTest, public ::testing::WithParamInterface<PushCase> { };

TEST_P(SettingsRootPushTest, ALeadingRowPushesItsPageAndIsDeselected)
{
    auto root = open<KNSettingsViewController>("KNSettingsViewController");
    // SetUp leaves offline features on, so all four rows of the cases are present.
    ASSERT_TRUE(env.driver->tapText(GetParam().row));
    env.driver->finishAnimations();
    // Two controllers means the root plus exactly one pushed page; finishAnimations lets the push
    // complete before counting.
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController()->storyboardIdentifier(), GetParam().scene);
    // The tapped row must be deselected once its page is pushed.
    EXPECT_FALSE(root->tableView()->indexPathForSelectedRow());
}

// Instances are named by scene, not by row text, because row texts such as "Online Player" contain
// spaces, which gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsRootPushTest,
    ::testing::Values(PushCase { "General", "YCSettingsGeneralViewController" }, PushCase { "Online Player", "KNSettingsPlaybackViewController" },
        PushCase { "Offline Player", "YCSettingsLocalPlaybackViewController" }, PushCase { "Downloads", "KNSettingsCacheViewController" }),
    [](const ::testing::TestParamInfo<PushCase>& info) { return info.param.scene; });

TEST_F(SettingsTest, TheBugReportWritesAMailWithTheVersionOnlyWhenMailCanBeWritten)
{
    open<KNSettingsViewController>("KNSettingsViewController");
    // With mail unavailable, tapping the row must launch nothing.
    YCApplicationHooks::shared().canSendMail = [] { return false; };
    ASSERT_TRUE(env.driver->tapText("Report a Bug"));
    EXPECT_TRUE(launcher->launched.empty());

    // The same page is tapped again; launched is still empty from the first tap, so exactly one
    // entry is expected.
    YCApplicationHooks::shared().canSendMail = [] { return true; };
    ASSERT_TRUE(env.driver->tapText("Report a Bug"));
    const std::string subject = "Kinora (" + YCAppDelegate::currentVersion() + ") - BUG REPORT";
    ASSERT_EQ(launcher->launched.size(), 1u);
    // The mail is started as an xdg-email command line: a subject built from the current version,
    // an empty body, and the support address as the last argument.
    EXPECT_EQ(launcher->launched[0], (std::vector<std::string> { "xdg-email", "--subject", subject, "--body", "", ProductSwitches::supportMailAddress }));
    // The version used in the subject must contain a dot.
    EXPECT_NE(YCAppDelegate::currentVersion().find('.'), std::string::npos);
}

TEST_F(SettingsTest, TheSupportPageOpensInTheBrowser)
{
    std::vector<std::string> opened;
    // Replaces the application's URL opener with one that records the address and reports success.
    platform::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    open<KNSettingsViewController>("KNSettingsViewController");
    ASSERT_TRUE(env.driver->tapText("Support Page"));
    // Removes the recording opener, whose lambda holds the local vector by reference, once the tap
    // has been recorded.
    platform::Application::shared().setURLOpenerForTesting(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string> { ProductSwitches::supportPageURL }));
}

TEST_F(SettingsTest, TheGeneralPageShowsTheStoredValuesAndOnlyTheLanguageRowSelects)
{
    auto general = open<YCSettingsGeneralViewController>("YCSettingsGeneralViewController");
    ASSERT_TRUE(general);
    EXPECT_EQ(general->title(), "General");
    // Section 0's row shows the localized name of the current language as its detail text.
    EXPECT_EQ(detailOf(general->tableView(), 0), localized(env.delegate->currentLanguageName()));
    // Section 1's switch mirrors the stored auto-load preference; section 2's history switch is on
    // in a fresh store.
    EXPECT_EQ(switchOf(general->tableView(), 1)->isOn(), Preferences::boolForKey(keys::kAutoLoadMore));
    EXPECT_TRUE(switchOf(general->tableView(), 2)->isOn());
    // Both explanatory texts must be found somewhere on the page.
    EXPECT_TRUE(env.driver->findByText(localized("Auto_Load_More_Detail")));
    EXPECT_TRUE(env.driver->findByText(localized("Enable_History_Detail")));

    // The switch rows select nothing; the language row presents the picker.
    env.driver->tapText("Auto Load More");
    // Tapping the switch row's text presents nothing.
    EXPECT_TRUE(env.driver->presentedViewControllers().empty());
    ASSERT_TRUE(env.driver->tapText("Language"));
    env.driver->finishAnimations();
    ASSERT_EQ(env.driver->presentedViewControllers().size(), 1u);
    // The picker arrives wrapped in a navigation controller presented as a form sheet.
    auto presented = std::dynamic_pointer_cast<YCNavigationController>(env.driver->presentedViewControllers().front());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->modalPresentationStyle(), ModalPresentationStyle::FormSheet);
    auto picker = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(presented->topViewController());
    ASSERT_TRUE(picker);
    // The picker is in its modal style and offers the delegate's language titles in the same
    // order.
    EXPECT_TRUE(picker->modalViewStyle());
    EXPECT_EQ(picker->selections(), env.delegate->availableLanguageTitles());
    // The language row is deselected after presenting the picker.
    EXPECT_FALSE(general->tableView()->indexPathForSelectedRow());
}

TEST_F(SettingsTest, TheAutoLoadSwitchIsStoredAtOnce)
{
    auto general = open<YCSettingsGeneralViewController>("YCSettingsGeneralViewController");
    // Reads the stored value first, so the test holds whatever the default is.
    const bool before = Preferences::boolForKey(keys::kAutoLoadMore);
    // Each tap flips and stores the preference immediately; the second tap restores the original
    // value.
    ASSERT_TRUE(env.driver->tap(switchOf(general->tableView(), 1)));
    EXPECT_EQ(Preferences::boolForKey(keys::kAutoLoadMore), !before);
    ASSERT_TRUE(env.driver->tap(switchOf(general->tableView(), 1)));
    EXPECT_EQ(Preferences::boolForKey(keys::kAutoLoadMore), before);
}

TEST_F(SettingsTest, TurningTheHistoryBackOnStartsItEmpty)
{
    const auto& history = StoreServices::shared().history;
    // Seeds one watched video so the test can see that turning history off keeps it and turning it
    // back on clears it.
    ASSERT_TRUE(history->insertVideoOfGDataVideo({ "abcdefghijk", "Watched", "Author", "", 75 }));
    auto general = open<YCSettingsGeneralViewController>("YCSettingsGeneralViewController");
    int announced = 0;
    // Counts enable-changed notifications; each of the two switch taps must post one, giving 2 at
    // the end.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(YCCoreDataHistoryEnableChangedNotification,
        [&](const platform::Notification&) { ++announced; });

    ASSERT_TRUE(env.driver->tap(switchOf(general->tableView(), 2)));
    EXPECT_FALSE(history->enabled());
    EXPECT_EQ(history->videos().size(), 1u) << "turning it off keeps what was watched";
    ASSERT_TRUE(env.driver->tap(switchOf(general->tableView(), 2)));
    EXPECT_TRUE(history->enabled());
    // Turning the history back on empties it.
    EXPECT_TRUE(history->videos().empty());
    EXPECT_EQ(announced, 2);
}

// The language picked on the general page: the page reloads and asks to restart, the
// tabs are titled in the new language at once; "Later" keeps the application running,
// "OK" ends it.
class LanguageChangeTest : public SettingsTest, public ::testing::WithParamInterface<bool> { };

TEST_P(LanguageChangeTest, ANewLanguageRetitlesTheTabsAndAsksToRestart)
{
    const bool restart = GetParam();
    // Builds the real main tab bar so the retitling of its items can be checked, not only the
    // settings page.
    auto tabBar = KNMainTabs::makeMainTabBarController();
    env.driver->setRootViewController(tabBar);
    env.driver->finishAnimations();
    // Reads the tab item titles afresh on each call, so the same lambda serves before and after
    // the change.
    auto titles = [&] {
        std::vector<std::string> list;
        for (const auto& item : tabBar->tabBar()->items())
            list.push_back(item->title());
        return list;
    };
    ASSERT_EQ(titles(), (std::vector<std::string> { "Featured", "Account", "Search", "Downloads", "More" }));
    // Shows the settings root through the tab bar; the General row then pushes the general page
    // onto that stack.
    ASSERT_TRUE(tabBar->showTabWithScreenIdentifier("KNSettingsViewController"));
    env.driver->finishAnimations();
    ASSERT_TRUE(env.driver->tapText("General"));
    env.driver->finishAnimations();
    // The last controller of the driver's navigation stack is the pushed general page.
    auto general = std::dynamic_pointer_cast<YCSettingsGeneralViewController>(env.driver->navigationStack().back());
    ASSERT_TRUE(general);

    ASSERT_TRUE(env.driver->tapText("Language"));
    env.driver->finishAnimations();
    // Finds the index of the language whose "value" is "de"; the row at that index in the picker
    // is the one tapped.
    const auto& languages = env.delegate->availableLanguages();
    int german = -1;
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i]["value"].stringValue() == "de")
            german = static_cast<int>(i);
    ASSERT_GE(german, 0);
    auto picker = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(
        std::static_pointer_cast<YCNavigationController>(env.driver->presentedViewControllers().front())->topViewController());
    ASSERT_TRUE(picker);
    // Selects the German row; Done then commits the choice and dismisses the picker.
    ASSERT_TRUE(env.driver->tap(picker->tableView()->cellForRowAtIndexPath({ 0, german })));
    ASSERT_TRUE(env.driver->tapText("Done"));
    env.driver->finishAnimations();

    // The tab titles are already German after Done, before the restart alert is answered.
    EXPECT_EQ(titles(), (std::vector<std::string> { "Vorgestellt", "Konto", "Suche", "Downloads", "Mehr" }));
    // The pages of the "More" grid too.
    auto more = tabBar->moreViewController();
    std::vector<std::string> pages;
    // Walks the "More" grid's buttons until buttonAtIndex returns nothing.
    for (int i = 0; more->buttonAtIndex(i); ++i)
        pages.push_back(more->buttonAtIndex(i)->title());
    EXPECT_EQ(pages, (std::vector<std::string> { "Playlists", "Verlauf", "Einstellungen", "Wiedergabe" }));
    EXPECT_EQ(more->title(), "Mehr");
    EXPECT_EQ(general->title(), "Allgemein");
    EXPECT_EQ(textOf(general->tableView(), 0), "Sprache");
    // The restart alert is identified by the page's tag, and its title is the localized message
    // with the product name filled in.
    auto alert = env.driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), YCSettingsGeneralViewController::kRestartAlertTag);
    EXPECT_EQ(alert->title(), platform::formatPlaceholders(localized("Language_Changed_Require_Restart"), { ProductSwitches::productName }));
    EXPECT_NE(alert->title().find(ProductSwitches::productName), std::string::npos);
    // The parameter picks the button: "OK" must call the terminate hook once, "Later" not at all;
    // either way the alert goes away.
    ASSERT_TRUE(env.driver->clickDialogButton(localized(restart ? "OK" : "Later")));
    env.driver->finishAnimations();
    EXPECT_EQ(terminations, restart ? 1 : 0);
    EXPECT_FALSE(env.driver->topAlert());
    // Switches back to English so later tests see English titles.
    platform::LanguageSwitcher::shared().setLanguage("en");
}

// Parameter false names the instance Later, true names it RestartNow.
INSTANTIATE_TEST_SUITE_P(Answers, LanguageChangeTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "RestartNow" : "Later"); });

} // namespace
