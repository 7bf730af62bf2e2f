/*
 * Tests the More page: the list of other applications fetched from a local sim::Server, its price
 * and open buttons, the grid of tab pages, the action sheet, and the desktop-entry lookup for
 * installed applications. The MorePageTest fixture starts the server, points the service endpoints
 * at it, installs a recording launcher and a share message in the application hooks, and points
 * XDG_DATA_HOME and XDG_DATA_DIRS at temporary directories. show builds the page inside a
 * navigation controller set as the root. listRead runs the main loop until the page has its list,
 * and appCell reads cells of section 1 after layout. The failure and sheet cases are parameterised
 * and printed by name.
 */
#include "core/Localized.h"
#include "core/ProductSwitches.h"
#include "core/YCApplication.h"
#include "core/ServiceEndpoints.h"
#include "platform/app/Application.h"
#include "platform/ui/ActionSheet.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "tools/kinora-sim/Server.h"
#include "ui/chrome/YCInstalledApplications.h"
#include "ui/chrome/YCMoreAppCell.h"
#include "ui/chrome/YCMoreCell.h"
#include "ui/chrome/YCMoreViewController.h"
#include "ui/chrome/YCWebPageViewController.h"
#include "ui/chrome/YZShareSheetViewController.h"

#include <fstream>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

// A page with a tab icon and title, as the tab bar hands them to the "More" page.
std::shared_ptr<ViewController> morePage(const std::string& title)
{
    auto page = std::make_shared<ViewController>();
    // Every icon is the same white 30x30 square, so only the title tells the pages apart.
    page->setTabBarItem(std::make_shared<TabBarItem>(title, Image::imageWithColor(Color::whiteColor(), { 30, 30 })));
    return page;
}

// The "More" page on a fresh installation, in a navigation controller, reading the list
// of other applications from the stand-in; desktop entries come from the test's own
// data directories only.
class MorePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server must be running before the endpoints are configured from its base URL. The
        // hooks are reset before the launcher and message are installed, so nothing set by an
        // earlier test remains.
        ASSERT_TRUE(server.start().ok());
        ASSERT_TRUE(ServiceEndpoints::configure(server.baseUrl()).ok());
        YCApplicationHooks::reset();
        YCApplicationHooks::shared().launcher = launcher;
        YCApplicationHooks::shared().shareMessage = [] { return std::string("Try Kinora"); };
        // The data home's applications folder must exist for install to write into it.
        std::filesystem::create_directories(dataHome.path() / "applications");
    }
    void TearDown() override
    {
        // Pending main-loop work is drained first, then the root is detached and the hooks shared
        // across tests are reset.
        env.app.mainLoop().runUntilIdle();
        env.driver->setRootViewController(nullptr);
        YCApplicationHooks::reset();
    }

    std::shared_ptr<YCMoreViewController> show(std::vector<std::shared_ptr<ViewController>> pages = {})
    {
        // Each call replaces page and navigation. Finishing the animations leaves the page settled
        // on screen before the test inspects it.
        page = std::make_shared<YCMoreViewController>();
        page->setViewControllers(std::move(pages));
        navigation = std::make_shared<YCNavigationController>(page);
        env.driver->setRootViewController(navigation);
        env.driver->finishAnimations();
        return page;
    }
    // Waits for the list's answer, which arrives on the main run loop.
    bool listRead()
    {
        // apps() has no value until an answer arrives, and it gets one even when the answer fails.
        // The 20 second limit makes this return false instead of hanging.
        const bool read = env.app.mainLoop().runUntil([&] { return page->apps().has_value(); }, std::chrono::seconds(20));
        env.driver->settle();
        return read;
    }
    std::shared_ptr<YCMoreAppCell> appCell(int row)
    {
        // Lays out the table first so the cell in section 1, the applications section, exists. The
        // cast gives null for any other cell type.
        page->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<YCMoreAppCell>(page->tableView()->cellForRowAtIndexPath({ 1, row }));
    }
    void install(const std::string& id)
    {
        // Writes a minimal desktop entry named after the id into the data home's applications
        // folder.
        std::ofstream(dataHome.path() / "applications" / (id + ".desktop")) << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=true\n";
    }

    // Fields are built in declaration order: the environment, then the server, the directories,
    // and the variables that point at them. They are destroyed in reverse order.
    UiTestEnvironment env;
    sim::Server server;
    TemporaryDirectory dataHome;
    TemporaryDirectory dataDirs;
    ScopedEnvironment xdgDataHome { "XDG_DATA_HOME", dataHome.path().c_str() };
    // XDG_DATA_DIRS points at an empty directory, so only entries this test installs can match.
    ScopedEnvironment xdgDataDirs { "XDG_DATA_DIRS", dataDirs.path().c_str() };
    std::shared_ptr<SettingsRecordingLauncher> launcher = std::make_shared<SettingsRecordingLauncher>();
    std::shared_ptr<YCMoreViewController> page;
    std::shared_ptr<YCNavigationController> navigation;
};

TEST_F(MorePageTest, TheListLeavesOutThisApplicationAndShowsPrices)
{
    show();
    EXPECT_EQ(page->title(), "More");
    ASSERT_TRUE(listRead());
    // Three entries remain, and none of them is this application's own entry.
    ASSERT_EQ(page->apps()->size(), 3u);
    std::vector<std::string> names;
    for (const auto& app : *page->apps())
        names.push_back(app.name);
    EXPECT_EQ(names, (std::vector<std::string> { "Kinora Music", "Kinora Podcasts", "Kinora Photos" }));
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(1), 3);
    auto music = appCell(0);
    ASSERT_TRUE(music);
    EXPECT_EQ(music->nameLabel()->text(), "Kinora Music");
    EXPECT_EQ(music->purchaseButton()->currentTitle(), "$0.99");
    EXPECT_EQ(appCell(1)->purchaseButton()->currentTitle(), "FREE");
    // Each button shows its own row's price text, with FREE in the second row.
    EXPECT_EQ(appCell(2)->purchaseButton()->currentTitle(), "$1.99");
    EXPECT_FALSE(page->isLoadingContent());
    // The section title is indented by three spaces before the localised text.
    EXPECT_TRUE(env.driver->findByText(std::string(3, ' ') + localized("More Apps")));
    // Read once per page: coming back does not read again.
    const auto reads = [&] {
        int count = 0;
        for (const auto& request : server.requests())
            count += request.path == ServiceEndpoints::kAppsListPath;
        return count;
    };
    EXPECT_EQ(reads(), 1);
    // Calling viewWillAppear again acts as coming back to the page. Nothing starts loading, and no
    // second request is made.
    page->viewWillAppear(false);
    env.driver->settle();
    EXPECT_FALSE(page->loadingMoreApps());
    EXPECT_EQ(reads(), 1);
}

// One way the apps list answer can fail; name becomes the printed test name.
struct AppsFailureCase {
    std::string name;
    sim::AppsListAnswer answer;
};

void PrintTo(const AppsFailureCase& c, std::ostream* os) { *os << c.name; }

class MoreAppsFailureTest : public MorePageTest, public ::testing::WithParamInterface<AppsFailureCase> { };

TEST_P(MoreAppsFailureTest, AListThatCannotBeUsedLeavesTheSectionEmpty)
{
    // The failing answer is set before the page is shown, so the very first request gets it.
    server.setAppsListAnswer(GetParam().answer);
    show({ morePage("Playlists"), morePage("History") });
    ASSERT_TRUE(listRead());
    EXPECT_TRUE(page->apps()->empty());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 0);
    // Two pages fit in one row of section 0, while section 1 stays empty.
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_TRUE(env.driver->alerts().empty()) << "no message";
    // A failed list shows no alert and still ends the loading state.
    EXPECT_FALSE(page->isLoadingContent());
}

INSTANTIATE_TEST_SUITE_P(Answers, MoreAppsFailureTest,
    ::testing::Values(AppsFailureCase { "ServerError", sim::AppsListAnswer::Failure }, AppsFailureCase { "NotAPropertyList", sim::AppsListAnswer::NotAPropertyList },
        AppsFailureCase { "NotAList", sim::AppsListAnswer::NotAList }),
    [](const ::testing::TestParamInfo<AppsFailureCase>& info) { return info.param.name; });

TEST_F(MorePageTest, ASlowListKeepsThePageLoadingAndAPageGoneBeforeTheAnswerIsLeftAlone)
{
    // Answers on the list path are held, so the request stays pending until they are released.
    server.holdAnswers(ServiceEndpoints::kAppsListPath);
    show();
    // Waits until the request has reached the server and is being held.
    ASSERT_TRUE(env.app.mainLoop().runUntil([&] { return server.heldAnswerCount() == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(page->loadingMoreApps());
    EXPECT_TRUE(page->isLoadingContent());
    // Watches the page without keeping it alive.
    std::weak_ptr<YCMoreViewController> gone = page;
    // Drops every strong reference: the window root, the navigation controller that holds the
    // page, and the fixture's own pointer.
    env.driver->setRootViewController(nullptr);
    navigation.reset();
    page.reset();
    // Released only after the page is gone, so the answer arrives with no page to update.
    server.releaseHeldAnswers();
    // The page's reader ends with it.
    EXPECT_TRUE(gone.expired());
    // Drains the main loop so any callback from the released answer runs here, with no page to
    // reach.
    env.app.mainLoop().runUntilIdle();
}

TEST_F(MorePageTest, AnInstalledApplicationStartsAndAnotherOnesPageOpensOnceLoaded)
{
    install("app.kinora.Music");
    show();
    ASSERT_TRUE(listRead());
    // A desktop entry installed for the first row's id turns its button into OPEN instead of a
    // price.
    EXPECT_EQ(appCell(0)->purchaseButton()->currentTitle(), "OPEN");

    // Installed: started from its desktop entry, nothing pushed.
    ASSERT_TRUE(env.driver->tap(appCell(0)->purchaseButton()));
    ASSERT_EQ(launcher->launched.size(), 1u);
    // The launcher receives a command that names the entry's full path in the data home.
    EXPECT_EQ(launcher->launched[0],
        (std::vector<std::string> { "gio", "launch", (dataHome.path() / "applications" / "app.kinora.Music.desktop").string() }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // Not installed: its page in the application, shown once it has loaded.
    ASSERT_TRUE(env.driver->tap(appCell(1)));
    ASSERT_TRUE(page->storeViewController());
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "not before it has loaded";
    // Waits up to 20 seconds for the load to end, then lets the push animation finish.
    ASSERT_TRUE(env.app.mainLoop().runUntil([&] { return !page->storeViewController(); }, std::chrono::seconds(20)));
    env.driver->finishAnimations();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    auto store = std::dynamic_pointer_cast<YCWebPageViewController>(navigation->topViewController());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->title(), "Kinora Podcasts");
    // The loaded page comes from the test server, under /more/apps.
    EXPECT_EQ(store->webView()->currentURL(), server.baseUrl() + "/more/apps/583204712");
    EXPECT_NE(store->displayedText().find("Kinora Podcasts"), std::string::npos);
    EXPECT_EQ(launcher->launched.size(), 1u);
    // The tapped row does not stay selected.
    EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());
}

TEST_F(MorePageTest, AStorePageThatFailsIsNotShown)
{
    show();
    ASSERT_TRUE(listRead());
    // With the server stopped, the store page load fails. The page clears storeViewController
    // without pushing anything or showing an alert.
    server.stop();
    ASSERT_TRUE(env.driver->tap(appCell(2)->purchaseButton()));
    ASSERT_TRUE(env.app.mainLoop().runUntil([&] { return !page->storeViewController(); }, std::chrono::seconds(20)));
    env.driver->finishAnimations();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(env.driver->alerts().empty());
}

TEST(InstalledApplicationsTest, OnlyPlainDesktopIDsAreLookedUp)
{
    TemporaryDirectory home;
    std::filesystem::create_directories(home.path() / "applications");
    std::ofstream(home.path() / "applications" / "app.kinora.Music.desktop") << "[Desktop Entry]\n";
    // This entry sits at the data home's root, outside the applications folder. "../evil" would
    // reach it if ids were joined onto the folder as paths.
    std::ofstream(home.path() / "evil.desktop") << "[Desktop Entry]\n";
    ScopedEnvironment dataHome("XDG_DATA_HOME", home.path().c_str());
    // The data dirs path is never created, so only the home directory is searched.
    ScopedEnvironment dataDirs("XDG_DATA_DIRS", (home.path() / "none").c_str());
    EXPECT_TRUE(YCInstalledApplications::desktopEntry("app.kinora.Music"));
    // Ids that are empty, contain separators or spaces, start with a dot, or have no installed
    // entry must all find nothing.
    for (const char* id : { "", "../evil", "..", ".hidden", "app/kinora", "app kinora", "app.kinora.Photos" })
        EXPECT_FALSE(YCInstalledApplications::desktopEntry(id)) << id;
}

TEST_F(MorePageTest, FivePagesMakeThreeRowsTheLastOneFullWidth)
{
    // Pages go two to a row in section 0, so five pages make three rows, with the fifth alone in
    // the last.
    show({ morePage("A"), morePage("B"), morePage("C"), morePage("D"), morePage("E") });
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 3);
    page->tableView()->layoutIfNeeded();
    auto first = std::dynamic_pointer_cast<YCMoreCell>(page->tableView()->cellForRowAtIndexPath({ 0, 0 }));
    auto last = std::dynamic_pointer_cast<YCMoreCell>(page->tableView()->cellForRowAtIndexPath({ 0, 2 }));
    ASSERT_TRUE(first && last);
    first->layoutIfNeeded();
    last->layoutIfNeeded();
    EXPECT_FALSE(first->dividerHidden());
    EXPECT_TRUE(last->dividerHidden());
    EXPECT_FALSE(last->rightButton());
    EXPECT_EQ(last->leftButton(), page->buttonAtIndex(4));
    // The lone last button has no right partner and no divider, and it is more than 1.8 times the
    // width of a paired button.
    EXPECT_GT(last->leftButton()->frame().width(), first->leftButton()->frame().width() * 1.8);
    // Rows use the class's fixed height constant.
    EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({ 0, 0 }).height(), YCMoreViewController::kRowHeight);
    // A page's button opens it on the "More" tab's navigation.
    ASSERT_TRUE(env.driver->tapText("E"));
    env.driver->finishAnimations();
    EXPECT_EQ(navigation->topViewController()->tabBarItem()->title(), "E");
}

struct MoreSheetCase {
    std::string name;
    std::string button;
};

void PrintTo(const MoreSheetCase& c, std::ostream* os) { *os << c.name; }

class MoreSheetTest : public MorePageTest, public ::testing::WithParamInterface<MoreSheetCase> { };

TEST_P(MoreSheetTest, TheActionSheetTellsFriendsOrRates)
{
    std::vector<std::string> opened;
    // URL opening is recorded rather than performed, and the opener is removed once the sheet's
    // button has been handled.
    platform::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    show();
    // Calling the action directly opens the sheet anchored to the page's action button.
    page->didTapOnAction();
    auto sheet = env.driver->topActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->originBarButtonItem(), page->actionButton());
    ASSERT_TRUE(env.driver->clickDialogButton(localized(GetParam().button)));
    env.driver->finishAnimations();
    platform::Application::shared().setURLOpenerForTesting(nullptr);
    EXPECT_FALSE(page->actionSheet());
    // Rating opens only the review URL. Telling friends opens no URL and presents the share screen
    // with the hook's message.
    if (GetParam().button == "Rate_this_version") {
        EXPECT_EQ(opened, (std::vector<std::string> { YCApplication::kReviewURL }));
        return;
    }
    EXPECT_TRUE(opened.empty());
    auto presented = env.driver->presentedViewControllers();
    ASSERT_EQ(presented.size(), 1u);
    auto sheetScreen = std::dynamic_pointer_cast<YZShareSheetViewController>(presented.front());
    ASSERT_TRUE(sheetScreen);
    EXPECT_EQ(sheetScreen->message(), "Try Kinora");
}

INSTANTIATE_TEST_SUITE_P(Buttons, MoreSheetTest,
    ::testing::Values(MoreSheetCase { "TellFriends", "Tell_Friends" }, MoreSheetCase { "Rate", "Rate_this_version" }),
    [](const ::testing::TestParamInfo<MoreSheetCase>& info) { return info.param.name; });

TEST_F(MorePageTest, ASecondTapOnTheActionButtonClosesTheSheet)
{
    show();
    page->didTapOnAction();
    ASSERT_TRUE(env.driver->topActionSheet());
    // A second call while the sheet is open dismisses it and clears the page's reference to it.
    page->didTapOnAction();
    env.driver->finishAnimations();
    EXPECT_FALSE(env.driver->topActionSheet());
    EXPECT_FALSE(page->actionSheet());
}

} // namespace

namespace {

TEST(MoreButtonTest, ATouchShowsTheSelectionUntilAMomentAfterItEnds)
{
    kinora::testing::UiTestEnvironment env;
    auto root = std::make_shared<ViewController>();
    env.driver->setRootViewController(root);
    auto button = std::make_shared<YCMoreButton>("History", Image::imageWithColor(Color::whiteColor(), { 30, 30 }));
    button->setFrame({ 10, 100, 150, 36 });
    root->view()->addSubview(button);
    env.driver->settle();
    EXPECT_FALSE(button->showsSelection());
    // The resting ink colour, kept for comparison after release and after re-enabling.
    const auto rest = button->inkColor();

    ASSERT_TRUE(env.driver->touchDown(button));
    EXPECT_TRUE(button->showsSelection());
    EXPECT_EQ(button->inkColor(), Color::whiteColor());
    env.driver->touchUp();
    EXPECT_TRUE(button->showsSelection()) << "kept a moment after the touch";
    // Advancing the driver's clock by the button's release delay ends the selection and restores
    // the resting ink.
    env.driver->advance(YCMoreButton::kReleaseDelay);
    EXPECT_FALSE(button->showsSelection());
    EXPECT_EQ(button->inkColor(), rest);

    // While disabled, the ink is light grey and a touch shows no selection. Enabling the button
    // again restores the resting ink.
    button->setEnabled(false);
    EXPECT_EQ(button->inkColor(), Color::lightGrey());
    env.driver->touchDown(button);
    EXPECT_FALSE(button->showsSelection()) << "a disabled button shows no selection";
    env.driver->touchUp();
    button->setEnabled(true);
    EXPECT_EQ(button->inkColor(), rest);
}

} // namespace
