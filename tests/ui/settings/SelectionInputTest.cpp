/*
 * Checks the selection page used for quality and language picks, shown either pushed on a
 * navigation stack or presented modally. The parameterized fixture builds a four-entry picker with
 * 360p selected and a Recorder as delegate, then shows it one way or the other. checkedRows reads
 * which rows carry a checkmark. A pushed picker reports each tap at once, while a modal one
 * reports only on Done and nothing on Cancel. The locale test goes through the app delegate's
 * language picker and counts locale change notifications.
 */
#include "app/YCAppDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/YCNavigationController.h"
#include "ui/settings/YCLocaleSelection.h"
#include "ui/settings/YCSettingsSelectionInputViewController.h"

#include "ui/settings/YCSettingsScenes.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace platform::ui;

namespace {

// Keeps every reported index in order, so the tests can tell a report from none and catch repeats.
struct Recorder : YCSettingsSelectionInputDelegate {
    std::vector<int> reported;
    void onSelectChangedToIndex(YCSettingsSelectionInputViewController*, int index) override { reported.push_back(index); }
};

class SelectionInputTest : public ::testing::TestWithParam<bool> {
protected:
    // Built from the common storyboard rather than the phone one. Index 1 selects "360p", and the
    // recorder is a fixture member, so it lives for the whole test.
    std::shared_ptr<YCSettingsSelectionInputViewController> makeSelection(bool modal)
    {
        registerSettingsScenes();
        auto selection = std::dynamic_pointer_cast<YCSettingsSelectionInputViewController>(
            KNScenes::commonStoryboard()->instantiateViewControllerWithIdentifier("YCSettingsSelectionInputViewController"));
        selection->setSelections({ "240p", "360p", "720p", "1080p" });
        selection->setSelectedIndex(1);
        selection->setFooterText("Pick one");
        selection->setModalViewStyle(modal);
        selection->setDelegate(recorder);
        selection->setTitle("Quality");
        return selection;
    }
    // Pushed onto a navigation stack, or presented in one.
    std::shared_ptr<YCSettingsSelectionInputViewController> show(bool modal)
    {
        auto selection = makeSelection(modal);
        if (modal) {
            auto root = std::make_shared<ViewController>();
            env.driver->setRootViewController(root);
            root->presentViewController(std::make_shared<YCNavigationController>(selection), false);
        } else {
            // A plain page under the picker gives the pushed picker a back button.
            auto navigation = std::make_shared<YCNavigationController>(std::make_shared<ViewController>());
            env.driver->setRootViewController(navigation);
            navigation->pushViewController(selection, false);
        }
        env.driver->settle();
        return selection;
    }
    std::vector<int> checkedRows(const std::shared_ptr<YCSettingsSelectionInputViewController>& selection)
    {
        std::vector<int> rows;
        // Only the four entries from makeSelection are scanned; each cell found with a checkmark
        // adds its row.
        for (int r = 0; r < 4; ++r)
            if (auto cell = selection->tableView()->cellForRowAtIndexPath({ 0, r }); cell && cell->accessoryType() == TableViewCellAccessoryType::Checkmark)
                rows.push_back(r);
        return rows;
    }

    kinora::testing::UiTestEnvironment env;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_P(SelectionInputTest, TappingMovesTheCheckmarkAndReportsAtOnceOnlyWhenPushed)
{
    const bool modal = GetParam();
    auto selection = show(modal);
    EXPECT_EQ(checkedRows(selection), (std::vector<int> { 1 }));
    EXPECT_NE(env.driver->findByText("Pick one"), nullptr);
    ASSERT_TRUE(env.driver->tapText("1080p"));
    EXPECT_EQ(checkedRows(selection), (std::vector<int> { 3 }));
    EXPECT_EQ(selection->selectedIndex(), 3);
    // The tapped row does not stay highlighted; only the checkmark marks the choice.
    EXPECT_FALSE(selection->tableView()->indexPathForSelectedRow());
    if (!modal) {
        // Pushed: the tap itself reports index 3, and the back button stands in place of a right
        // bar button.
        EXPECT_EQ(recorder->reported, (std::vector<int> { 3 }));
        EXPECT_EQ(selection->navigationItem()->rightBarButtonItem(), nullptr);
        EXPECT_NE(env.driver->findById("NavigationBackButton"), nullptr);
        return;
    }
    // Modal: nothing is reported until Done, and there is no back button; Done then reports 3 and
    // dismisses the navigation controller.
    EXPECT_TRUE(recorder->reported.empty());
    EXPECT_EQ(env.driver->findById("NavigationBackButton"), nullptr);
    ASSERT_TRUE(env.driver->tapText("Done"));
    env.driver->finishAnimations();
    EXPECT_EQ(recorder->reported, (std::vector<int> { 3 }));
    EXPECT_TRUE(env.driver->presentedViewControllers().empty());
}

INSTANTIATE_TEST_SUITE_P(PushedAndModal, SelectionInputTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Modal" : "Pushed"); });

TEST(SelectionInputCancelTest, CancelDismissesWithoutReporting)
{
    kinora::testing::UiTestEnvironment env;
    auto recorder = std::make_shared<Recorder>();
    // Made directly rather than from the storyboard, with two entries and no initial selection
    // set. Tapping "b" and then Cancel must report nothing and still dismiss the picker.
    auto selection = std::make_shared<YCSettingsSelectionInputViewController>();
    selection->setSelections({ "a", "b" });
    selection->setModalViewStyle(true);
    selection->setDelegate(recorder);
    auto root = std::make_shared<ViewController>();
    env.driver->setRootViewController(root);
    root->presentViewController(std::make_shared<YCNavigationController>(selection), false);
    env.driver->settle();
    env.driver->tapText("b");
    env.driver->tapText("Cancel");
    env.driver->finishAnimations();
    EXPECT_TRUE(recorder->reported.empty());
    EXPECT_TRUE(env.driver->presentedViewControllers().empty());
}

TEST(LocaleSelectionTest, ThePickerListsTheLanguagesAndAChoiceIsAppliedOnDone)
{
    kinora::testing::UiTestEnvironment env;
    int changes = 0;
    // Counts each locale change notification posted while the test runs.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(YCAppDelegateLocaleChangedNotification, [&](const platform::Notification&) { ++changes; });
    auto picker = env.delegate->localeSelectionViewController();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->modalViewStyle());
    EXPECT_EQ(picker->title(), "Language");
    EXPECT_EQ(picker->selections(), env.delegate->availableLanguageTitles());
    EXPECT_EQ(picker->selectedIndex(), env.delegate->currentLanguageIndex());

    auto root = std::make_shared<ViewController>();
    env.driver->setRootViewController(root);
    auto navigation = std::make_shared<YCNavigationController>(picker);
    navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    root->presentViewController(navigation, false);
    env.driver->settle();
    // The language already in effect changes nothing.
    env.driver->tapText("Done");
    env.driver->finishAnimations();
    EXPECT_EQ(changes, 0);

    // A fresh picker is taken from the delegate for the second round. Row 2 must differ from the
    // language in effect for the count to reach 1, and the delegate then reports index 2.
    picker = env.delegate->localeSelectionViewController();
    root->presentViewController(std::make_shared<YCNavigationController>(picker), false);
    env.driver->settle();
    ASSERT_TRUE(env.driver->tap(picker->tableView()->cellForRowAtIndexPath({ 0, 2 })));
    env.driver->tapText("Done");
    env.driver->finishAnimations();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(env.delegate->currentLanguageIndex(), 2);
    // Switching back to English keeps later tests from running in the chosen language.
    platform::LanguageSwitcher::shared().setLanguage("en");
}

} // namespace
