/*
 * Tests the tab bar controllers: how many tabs fit on the bar for each device and which move to
 * the More list, which library tabs are dropped without the offline features, the main app tabs,
 * the review prompt after ten tab changes, hiding the bar, and holding the player screen. The
 * helpers build navigation tabs the way the storyboard does, install a KNTabBarController as the
 * window's root, and read back the titles on the bar and on the More list. Each test makes its own
 * UiTestEnvironment and sets OfflineFeatures itself, because that switch is process-wide.
 */
#include "core/OfflineFeatures.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/app/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/KNMainTabs.h"
#include "ui/chrome/KNScenes.h"
#include "ui/chrome/KNTabBarController.h"
#include "ui/chrome/YCMoreViewController.h"
#include "ui/chrome/YCNavigationController.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// A tab as the storyboard makes it: a navigation screen whose item carries the title
// key and the icon; the first screen may stand for a scene by identifier.
std::shared_ptr<ViewController> makeTab(const std::string& title, const std::string& identifier = {})
{
    auto root = std::make_shared<ViewController>();
    if (!identifier.empty())
        root->setStoryboard(KNScenes::commonStoryboard(), identifier);
    auto navigation = std::make_shared<YCNavigationController>(root);
    navigation->setTabBarItem(std::make_shared<TabBarItem>(title, Image::imageWithColor(Color::whiteColor(), { 30, 30 })));
    return navigation;
}

std::vector<std::shared_ptr<ViewController>> makeTabs(int count)
{
    std::vector<std::shared_ptr<ViewController>> tabs;
    // Titles count from 1, so makeTabs(6) gives "Tab1" through "Tab6".
    for (int i = 1; i <= count; ++i)
        tabs.push_back(makeTab("Tab" + std::to_string(i)));
    return tabs;
}

std::shared_ptr<KNTabBarController> showTabBar(kinora::testing::UiTestEnvironment& env, std::vector<std::shared_ptr<ViewController>> tabs)
{
    auto tabBar = std::make_shared<KNTabBarController>();
    // The tabs are set before the controller becomes root, so the first layout already sorts them
    // onto the bar and the More list.
    tabBar->setViewControllers(std::move(tabs));
    env.driver->setRootViewController(tabBar);
    return tabBar;
}

std::vector<std::string> barTitles(KNTabBarController& tabBar)
{
    std::vector<std::string> titles;
    for (const auto& item : tabBar.tabBar()->items())
        titles.push_back(item->title());
    return titles;
}

std::vector<std::string> moreTitles(KNTabBarController& tabBar)
{
    std::vector<std::string> titles;
    // The More list holds the tabs' first screens, not their navigation controllers, so each title
    // comes from the page's own item.
    for (const auto& page : tabBar.moreViewController()->viewControllers())
        titles.push_back(page->tabBarItem()->title());
    return titles;
}

struct ArrangementCase {
    std::string name;
    UserInterfaceIdiom idiom;
    int tabs;
    // bar lists the bar's titles in order, with "More" last whenever it appears.
    std::vector<std::string> bar;
    std::vector<std::string> more;
};

// Printed by name, so a failing case names itself.
void PrintTo(const ArrangementCase& c, std::ostream* os) { *os << c.name; }

class TabArrangementTest : public ::testing::TestWithParam<ArrangementCase> { };

TEST_P(TabArrangementTest, KeepsTheDevicesLimitAndMovesTheRestToMore)
{
    const auto& c = GetParam();
    kinora::testing::UiTestEnvironment env(c.idiom);
    OfflineFeatures::setEnabled(true);
    auto tabs = makeTabs(c.tabs);
    auto tabBar = showTabBar(env, tabs);
    EXPECT_EQ(barTitles(*tabBar), c.bar);
    EXPECT_EQ(moreTitles(*tabBar), c.more);
    // The pages in the More list are the tabs' first screens, with their tab's icon.
    const auto& pages = tabBar->moreViewController()->viewControllers();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // bar includes the "More" entry, so the first More page belongs to tab bar.size() - 1; for
        // PhoneSixTabs that is index 4, "Tab5".
        auto navigation = std::static_pointer_cast<NavigationController>(tabs[c.bar.size() - 1 + i]);
        EXPECT_EQ(pages[i], navigation->viewControllers().front());
        EXPECT_EQ(pages[i]->tabBarItem()->image(), navigation->tabBarItem()->image());
    }
    // Tapping a page on the More screen opens it there.
    if (!c.more.empty()) {
        // The More button is the last one on the bar, at index bar.size() - 1.
        ASSERT_TRUE(env.driver->tap(tabBar->tabBar()->buttonAtIndex(static_cast<int>(c.bar.size()) - 1)));
        ASSERT_TRUE(env.driver->tapText(c.more.back()));
        env.driver->finishAnimations();
        EXPECT_EQ(env.driver->navigationStack().back(), pages.back());
    }
}

// A phone keeps four tabs and a tablet seven; in every case "More" is still added, even when all
// the tabs fit, as PhoneFourTabs and TabletSevenTabs show.
INSTANTIATE_TEST_SUITE_P(Devices, TabArrangementTest,
    ::testing::Values(ArrangementCase { "PhoneSixTabs", UserInterfaceIdiom::Phone, 6, { "Tab1", "Tab2", "Tab3", "Tab4", "More" }, { "Tab5", "Tab6" } },
        ArrangementCase { "PhoneFourTabs", UserInterfaceIdiom::Phone, 4, { "Tab1", "Tab2", "Tab3", "Tab4", "More" }, {} },
        ArrangementCase { "TabletNineTabs", UserInterfaceIdiom::Pad, 9, { "Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7", "More" }, { "Tab8", "Tab9" } },
        ArrangementCase { "TabletSevenTabs", UserInterfaceIdiom::Pad, 7, { "Tab1", "Tab2", "Tab3", "Tab4", "Tab5", "Tab6", "Tab7", "More" }, {} }),
    [](const ::testing::TestParamInfo<ArrangementCase>& info) { return info.param.name; });

TEST(KNTabBarControllerTest, WithoutTheOfflineFeaturesTheLibraryTabsGoBeforeTheLimit)
{
    kinora::testing::UiTestEnvironment env;
    OfflineFeatures::setEnabled(false);
    auto tabBar = showTabBar(env,
        { makeTab("Tab1"), makeTab("Folders", "YCFoldersViewController"), makeTab("Tab2"), makeTab("Playlists", "YCLocalPlaylistViewController"),
            makeTab("Tab3"), makeTab("Now", "YCAVPlayerPlaceholderViewController"), makeTab("Tab4"), makeTab("Tab5") });
    // With the offline features off, the Folders, Playlists and Now tabs are removed before the
    // limit applies, so of the eight tabs only Tab1 to Tab5 remain and Tab5 goes to More.
    EXPECT_EQ(barTitles(*tabBar), (std::vector<std::string> { "Tab1", "Tab2", "Tab3", "Tab4", "More" }));
    EXPECT_EQ(moreTitles(*tabBar), (std::vector<std::string> { "Tab5" }));

    OfflineFeatures::setEnabled(true);
    auto withOffline = showTabBar(env, { makeTab("Tab1"), makeTab("Folders", "YCFoldersViewController"), makeTab("Tab2") });
    // With the offline features on, the Folders tab stays, in its place among the three tabs.
    EXPECT_EQ(barTitles(*withOffline), (std::vector<std::string> { "Tab1", "Folders", "Tab2", "More" }));
}

TEST(KNTabBarControllerTest, TheMainTabsStandInForScreensNotBuiltAndGoToAccountSelectsTheSecond)
{
    kinora::testing::UiTestEnvironment env;
    OfflineFeatures::setEnabled(true);
    auto tabBar = KNMainTabs::makeMainTabBarController();
    env.driver->setRootViewController(tabBar);
    EXPECT_EQ(barTitles(*tabBar), (std::vector<std::string> { "Featured", "Account", "Search", "Downloads", "More" }));
    EXPECT_EQ(moreTitles(*tabBar), (std::vector<std::string> { "Playlists", "History", "Settings", "Now Playing" }));
    // Its share service presents from the tab bar.
    ASSERT_TRUE(tabBar->shareService());
    EXPECT_EQ(tabBar->shareService()->viewController(), tabBar);
    auto featured = std::static_pointer_cast<NavigationController>(tabBar->selectedViewController())->topViewController();
    // The screen stands in for the featured list until a test of this process has
    // registered the browse screens.
    const bool featuredBuilt = KNScenes::commonStoryboard()->hasScene("KNFeaturedViewController")
        || KNScenes::mainStoryboard()->hasScene("KNFeaturedViewController");
    EXPECT_EQ(KNMainTabs::isStandIn(*featured), !featuredBuilt);
    EXPECT_EQ(featured->storyboardIdentifier(), "KNFeaturedViewController");
    tabBar->goToAccount();
    // Account is the second bar entry, and goToAccount selects it by the controller's own index
    // constant.
    EXPECT_EQ(tabBar->selectedIndex(), KNTabBarController::kAccountTabIndex);
    // A page on the More screen is reached by its first screen's identifier.
    ASSERT_TRUE(tabBar->showTabWithScreenIdentifier("YCHistoryListViewController"));
    env.driver->finishAnimations();
    EXPECT_EQ(env.driver->navigationStack().back()->storyboardIdentifier(), "YCHistoryListViewController");
    // An identifier that no tab's first screen has returns false.
    EXPECT_FALSE(tabBar->showTabWithScreenIdentifier("NoSuchScreen"));
}

class ReviewPromptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        OfflineFeatures::setEnabled(true);
        // The opener records each address and reports success, so no page really opens; TearDown
        // clears it so later tests get the normal opener.
        platform::Application::shared().setURLOpenerForTesting([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        tabBar = showTabBar(env, makeTabs(3));
    }
    void TearDown() override { platform::Application::shared().setURLOpenerForTesting({}); }

    // Taps the tabs in turn (always a different one), n times.
    void changeTabs(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Stepping by one modulo 3 cycles 0, 1, 2, 0, so each tap lands on a tab other than
            // the selected one and counts as a change.
            const int next = (tabBar->selectedIndex() + 1) % 3;
            ASSERT_TRUE(env.driver->tap(tabBar->tabBar()->buttonAtIndex(next))) << "tab change " << i + 1;
        }
    }

    kinora::testing::UiTestEnvironment env;
    std::shared_ptr<KNTabBarController> tabBar;
    std::vector<std::string> opened;
};

TEST_F(ReviewPromptTest, TheTenthChangeAsksAndTheNinthDoesNot)
{
    changeTabs(9);
    EXPECT_EQ(env.driver->topAlert(), nullptr);
    changeTabs(1);
    auto alert = env.driver->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Rate This Version");
    EXPECT_EQ(alert->tag(), YCTabBarController::kReviewAlertTag);
    EXPECT_EQ(tabBar->tabChangeCount(), 10);
}

TEST_F(ReviewPromptTest, AnAnswerIsStoredAndThePromptNeverComesAgain)
{
    struct Answer {
        const char* button;
        bool opensReviewPage;
    };
    // For each answer, the stored flag is removed and a fresh tab bar built, so the prompt can
    // appear again and the count starts from zero.
    for (const Answer answer : { Answer { "Cancel", false }, Answer { "OK", true } }) {
        SCOPED_TRACE(answer.button);
        Preferences::removeObject(keys::kHasReviewed);
        opened.clear();
        tabBar = showTabBar(env, makeTabs(3));
        changeTabs(10);
        ASSERT_TRUE(env.driver->clickDialogButton(answer.button));
        EXPECT_TRUE(Preferences::boolForKey(keys::kHasReviewed));
        // Only "OK" opens the review page, one address; "Cancel" stores the answer without opening
        // anything.
        EXPECT_EQ(opened.size(), answer.opensReviewPage ? 1u : 0u);
        changeTabs(30);
        EXPECT_EQ(env.driver->topAlert(), nullptr);
        // After an answer the count stays at 10, and 30 more changes bring no alert.
        EXPECT_EQ(tabBar->tabChangeCount(), 10) << "answered, the changes are no longer counted";
    }
}

TEST(YCTabBarControllerTest, HidingTheBarExtendsTheContentToTheBottomEdge)
{
    kinora::testing::UiTestEnvironment env;
    auto tabBar = showTabBar(env, makeTabs(2));
    const Rect bounds = tabBar->view()->bounds();
    auto content = tabBar->selectedViewController()->view();
    // With the bar shown, the selected content stops TabBar::kHeight above the bottom of the
    // controller's bounds.
    EXPECT_EQ(content->frame().height(), bounds.height() - TabBar::kHeight);

    tabBar->hideTabBar();
    env.driver->settle();
    EXPECT_TRUE(tabBar->tabBarHidden());
    EXPECT_EQ(content->frame().height(), bounds.height());
    // Hidden, the bar keeps its height and moves to y equal to the bounds' height, just below the
    // visible area.
    EXPECT_EQ(tabBar->tabBar()->frame().y(), bounds.height()) << "the bar sits just out of sight";
    EXPECT_EQ(tabBar->tabBar()->frame().height(), TabBar::kHeight);
    // A tab chosen while the bar is hidden gets the whole height too.
    tabBar->setSelectedIndex(1);
    env.driver->settle();
    EXPECT_EQ(tabBar->selectedViewController()->view()->frame().height(), bounds.height());

    tabBar->showTabBar();
    env.driver->settle();
    EXPECT_EQ(tabBar->selectedViewController()->view()->frame().height(), bounds.height() - TabBar::kHeight);
    EXPECT_EQ(tabBar->tabBar()->frame().y(), bounds.height() - TabBar::kHeight);
}

TEST(YCTabBarControllerTest, ThePlayerIsHeldAndTheMoreTabShowsItUntilDismissed)
{
    kinora::testing::UiTestEnvironment env;
    auto tabBar = showTabBar(env, makeTabs(2));
    auto player = std::make_shared<ViewController>();
    // Presenting the player shows it modally, badges the More tab "Now" and enables the
    // now-playing button on the More screen.
    tabBar->presentPlayer(player);
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->presentedViewController(), player);
    EXPECT_EQ(tabBar->moreNavigationController()->tabBarItem()->badgeValue(), std::optional<std::string>("Now"));
    EXPECT_TRUE(tabBar->moreViewController()->nowPlayerButtonEnabled());

    // Hidden, it keeps playing; a second tap on the More tab's own page brings it back.
    tabBar->hidePlayerInBackground(player);
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->presentedViewController(), nullptr);
    EXPECT_EQ(tabBar->playerViewController(), player);
    tabBar->setSelectedViewController(tabBar->moreNavigationController());
    // With two tabs the More tab is button 2; tapping it while it is already selected presents the
    // held player again.
    ASSERT_TRUE(env.driver->tap(tabBar->tabBar()->buttonAtIndex(2)));
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->presentedViewController(), player);

    // Another screen is not the held player: nothing happens.
    tabBar->dismissPlayer(std::make_shared<ViewController>());
    EXPECT_EQ(tabBar->playerViewController(), player);
    tabBar->dismissPlayer(player);
    env.driver->finishAnimations();
    EXPECT_EQ(tabBar->presentedViewController(), nullptr);
    EXPECT_EQ(tabBar->playerViewController(), nullptr);
    // Dismissing the held player clears it, removes the badge and disables the now-playing button.
    EXPECT_FALSE(tabBar->moreNavigationController()->tabBarItem()->badgeValue().has_value());
    EXPECT_FALSE(tabBar->moreViewController()->nowPlayerButtonEnabled());
}

} // namespace
