/*
 * Checks view-controller containment and presentation through a TestDriver: navigation pushes and
 * pops, tab selection with a vetoing delegate, form-sheet and full-screen presentations, dismissal
 * during a presentation, rotation and storyboard scenes. Screen_ appends each lifecycle callback
 * to the fixture's journal, so every test compares the exact order of load, will/did appear and
 * will/did disappear across all screens. Tests that need a tablet reconfigure Screen and then
 * build a new TestDriver, because the fixture's driver was made under the phone idiom.
 */
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// A screen that writes its lifecycle into a shared journal.
struct Screen_ : ViewController {
    // setTitle gives the text the tests look for in the navigation bar and on tab buttons;
    // m_journal is a reference, so the journal must outlive the screen.
    Screen_(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) { setTitle(m_name); }
    void viewDidLoad() override { m_journal.push_back(m_name + " load"); }
    void viewWillAppear(bool) override { m_journal.push_back(m_name + " will appear"); }
    void viewDidAppear(bool) override { m_journal.push_back(m_name + " did appear"); }
    void viewWillDisappear(bool) override { m_journal.push_back(m_name + " will disappear"); }
    void viewDidDisappear(bool) override { m_journal.push_back(m_name + " did disappear"); }
    unsigned supportedInterfaceOrientations() const override { return orientations; }
    // Returned as the screen's supported orientations; the rotation test narrows it to portrait so
    // that rotate is refused.
    unsigned orientations { InterfaceOrientationMaskAll };
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class ControllerTest : public ::testing::Test {
protected:
    ControllerTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        // The driver is handed the environment's clock, so env is declared before driver and is
        // destroyed after it.
        driver = std::make_unique<TestDriver>(&env.clock());
    }
    // Every screen writes to the same journal, so one vector holds the interleaved callbacks of
    // all controllers.
    std::shared_ptr<Screen_> screen(const std::string& name) { return std::make_shared<Screen_>(name, journal); }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
    std::vector<std::string> journal;
};

TEST_F(ControllerTest, PushAndBackButtonPopDriveAppearanceInOrder)
{
    auto root = screen("root");
    auto navigation = std::make_shared<NavigationController>(root);
    driver->setRootViewController(navigation);
    EXPECT_EQ(journal, (std::vector<std::string> { "root load", "root will appear", "root did appear" }));
    journal.clear();

    auto detail = screen("detail");
    navigation->pushViewController(detail, true);
    EXPECT_EQ(detail->navigationController(), navigation);
    // Pushing loads the new screen before any appearance callback, and did appear waits for the
    // animation, which finishAnimations below completes.
    EXPECT_EQ(journal, (std::vector<std::string> { "detail load", "root will disappear", "detail will appear" }));
    driver->finishAnimations();
    EXPECT_EQ(journal.back(), "detail did appear");
    EXPECT_FALSE(driver->isOnScreen(root->view()));
    EXPECT_NE(driver->findByText("detail"), nullptr) << "the bar shows the title";
    journal.clear();

    ASSERT_TRUE(driver->tapId("NavigationBackButton"));
    driver->finishAnimations();
    // Going back interleaves the two screens: both will calls come before both did calls, and the
    // popped screen is then detached from its parent.
    EXPECT_EQ(journal, (std::vector<std::string> { "detail will disappear", "root will appear", "detail did disappear", "root did appear" }));
    EXPECT_EQ(driver->navigationStack().size(), 1u);
    EXPECT_EQ(detail->parentViewController(), nullptr);
    // With only the root left, an unanimated pop returns nullptr.
    EXPECT_EQ(navigation->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(ControllerTest, TabsShowOneChildAndReportSelections)
{
    struct Delegate : TabBarControllerDelegate {
        int selections = 0;
        bool allow = true;
        bool shouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) override { return allow; }
        void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) override { ++selections; }
    };
    auto delegate = std::make_shared<Delegate>();
    auto tabs = std::make_shared<TabBarController>();
    tabs->setDelegate(delegate);
    auto first = screen("first");
    auto second = screen("second");
    tabs->setViewControllers({ first, second });
    driver->setRootViewController(tabs);
    // Cleared after the first tab has appeared, so only the switch below is recorded; second has
    // not loaded yet and loads during the switch.
    journal.clear();
    // The badge changes the tab's look, and tapText must still find the tab by its title.
    second->tabBarItem()->setBadgeValue("Now");

    ASSERT_TRUE(driver->tapText("second"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    EXPECT_EQ(delegate->selections, 1);
    EXPECT_EQ(journal, (std::vector<std::string> { "first will disappear", "second load", "second will appear", "first did disappear", "second did appear" }));
    // The selected child fills the window above the tab bar: the window height minus
    // TabBar::kHeight.
    EXPECT_EQ(second->view()->frame().height(), driver->window().bounds().height() - TabBar::kHeight);

    // With the delegate refusing, the tap changes nothing and the selection stays at 1; the result
    // of tapText is not checked.
    delegate->allow = false;
    driver->tapText("first");
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(ControllerTest, FormSheetOnATabletLeavesThePresenterVisibleAndCompletesAfterTheAnimation)
{
    Screen::configure(UserInterfaceIdiom::Pad);
    // Rebuilt so that the driver uses the tablet screen configured on the line above.
    driver = std::make_unique<TestDriver>(&env.clock());
    auto root = screen("root");
    driver->setRootViewController(root);
    journal.clear();
    auto sheet = screen("sheet");
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    bool completed = false;
    root->presentViewController(sheet, true, [&] { completed = true; });
    EXPECT_FALSE(completed);
    driver->finishAnimations();
    EXPECT_TRUE(completed);
    // A form sheet on a tablet is centred: (768 − 540) / 2 = 114 and (1024 − 620) / 2 = 202 in the
    // portrait window.
    EXPECT_EQ(sheet->view()->frame(), (Rect { 114, 202, 540, 620 }));
    EXPECT_EQ(sheet->presentingViewController(), root);
    // The presenter gets no disappear calls, because a form sheet leaves it on screen.
    EXPECT_EQ(journal, (std::vector<std::string> { "sheet load", "sheet will appear", "sheet did appear" }));
    EXPECT_TRUE(driver->isOnScreen(root->view()));

    // Dismissing from the presented screen itself goes through its presenter.
    bool dismissed = false;
    sheet->dismissViewControllerAnimated(false, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(driver->presentedViewControllers().empty());
}

TEST_F(ControllerTest, FullScreenPresentationCoversThePresenterAndRefusesASecond)
{
    auto root = screen("root");
    driver->setRootViewController(root);
    auto modal = screen("modal");
    modal->setModalPresentationStyle(ModalPresentationStyle::FormSheet); // phones cover the screen anyway
    root->presentViewController(modal, false);
    // On a phone the sheet takes the whole window bounds and takes the presenter off screen.
    EXPECT_EQ(modal->view()->frame(), driver->window().bounds());
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(driver->isOnScreen(root->view()));
    // The presenter already shows a screen, so it refuses this second one and the list stays at
    // one.
    root->presentViewController(screen("other"), false);
    EXPECT_EQ(driver->presentedViewControllers().size(), 1u);
    modal->dismissViewControllerAnimated(false);
    EXPECT_TRUE(root->isVisible());
}

TEST_F(ControllerTest, ADismissalBeforeThePresentationEndsShowsThePresenterAgain)
{
    // A sign-in that finishes while its screen still slides in takes it away at once.
    for (const bool animatedDismissal : { false, true }) {
        auto root = screen("root");
        driver->setRootViewController(root);
        auto modal = screen("modal");
        // Each pass builds a fresh root that replaces the previous one, then dismisses while the
        // animated presentation is still running.
        root->presentViewController(modal, true);
        bool dismissed = false;
        modal->dismissViewControllerAnimated(animatedDismissal, [&] { dismissed = true; });
        // A single finishAnimations has to settle both the cut-short presentation and an animated
        // dismissal.
        driver->finishAnimations();
        EXPECT_TRUE(dismissed) << animatedDismissal;
        EXPECT_EQ(root->presentedViewController(), nullptr) << animatedDismissal;
        EXPECT_TRUE(root->isVisible()) << animatedDismissal;
        EXPECT_TRUE(driver->isOnScreen(root->view())) << animatedDismissal;
    }
}

TEST_F(ControllerTest, RotationFollowsTheScreenInFrontAndResizesTheViews)
{
    Screen::configure(UserInterfaceIdiom::Pad);
    driver = std::make_unique<TestDriver>(&env.clock());
    auto root = screen("root");
    root->orientations = InterfaceOrientationMaskPortrait;
    driver->setRootViewController(root);
    // A portrait-only mask on the front screen makes rotate return false.
    EXPECT_FALSE(driver->rotate(InterfaceOrientation::LandscapeLeft));
    root->orientations = InterfaceOrientationMaskAll;
    EXPECT_TRUE(driver->rotate(InterfaceOrientation::LandscapeLeft));
    // Rotated to landscape, the tablet's root view spans 1024 by 768.
    EXPECT_EQ(root->view()->frame(), (Rect { 0, 0, 1024, 768 }));
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
}

TEST_F(ControllerTest, StoryboardsMakeScenesThatKnowWhereTheyCameFrom)
{
    // The factory captures this to build a journaled screen; the scene that comes back reports its
    // storyboard and its storyboard origin, and an unknown identifier yields nullptr.
    Storyboard::registerScene("TestStoryboard", "Scene", [this] { return screen("scene"); });
    auto storyboard = Storyboard::storyboardWithName("TestStoryboard");
    auto scene = storyboard->instantiateViewControllerWithIdentifier("Scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->storyboard(), storyboard);
    EXPECT_TRUE(scene->createdFromStoryboard());
    EXPECT_EQ(storyboard->instantiateViewControllerWithIdentifier("Missing"), nullptr);
}

} // namespace
