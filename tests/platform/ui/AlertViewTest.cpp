/*
 * Exercises alert views and action sheets through the test driver: button numbering, the order of
 * delegate callbacks, stacking, text-input styles and the shared presenter that keeps shown alerts
 * alive. Each test starts on the phone idiom with the presenter reset and a root view controller
 * in place. Teardown resets the presenter again, so shown alerts do not carry over to the next
 * test. Recording delegates turn each callback into a string, so a test can compare the whole
 * sequence at once.
 */
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Records alert callbacks; the click entry includes the alert's tag so a test can tell which alert
// called back.
struct RecordingAlertDelegate : AlertViewDelegate {
    std::vector<std::string> calls;
    bool enableFirstOther { true };
    void clickedButtonAtIndex(AlertView& alert, int index) override { calls.push_back("clicked " + std::to_string(index) + " tag " + std::to_string(alert.tag())); }
    void willDismissWithButtonIndex(AlertView&, int index) override { calls.push_back("will " + std::to_string(index)); }
    void didDismissWithButtonIndex(AlertView&, int index) override { calls.push_back("did " + std::to_string(index)); }
    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override
    {
        // Enables the first other button only while the flag is set and field 0 holds text; it
        // reads field 0, so it suits only alerts whose style creates a text field.
        return enableFirstOther && !alert.textFieldAtIndex(0)->text().empty();
    }
};

// Records sheet callbacks, including the cancel callback that cancel() produces instead of a
// button tap.
struct RecordingSheetDelegate : ActionSheetDelegate {
    std::vector<std::string> calls;
    void clickedButtonAtIndex(ActionSheet&, int index) override { calls.push_back("clicked " + std::to_string(index)); }
    void didDismissWithButtonIndex(ActionSheet&, int index) override { calls.push_back("did " + std::to_string(index)); }
    void actionSheetCancel(ActionSheet&) override { calls.push_back("cancel"); }
};

class DialogTest : public ::testing::Test {
protected:
    DialogTest()
    {
        Screen::configure(UserInterfaceIdiom::Phone);
        // Reset before the driver is built as well as on teardown, so the presenter's history
        // starts empty in every test.
        AlertPresenter::shared().resetForTesting();
        driver = std::make_unique<TestDriver>(&env.clock());
        driver->setRootViewController(std::make_shared<ViewController>());
    }
    ~DialogTest() override { AlertPresenter::shared().resetForTesting(); }

    kinora::testing::AppEnvironment env;
    std::unique_ptr<TestDriver> driver;
};

TEST_F(DialogTest, TappingAButtonTellsTheDelegateClickThenDismissalAndHidesTheAlert)
{
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto alert = std::make_shared<AlertView>("Rate_this_version", "Review_Message", delegate, "Cancel", std::vector<std::string> { "OK" });
    alert->setTag(20000001);
    // The cancel button takes index 0 and the other buttons follow from 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    alert->show();
    ASSERT_EQ(driver->alerts().size(), 1u);
    EXPECT_NE(driver->findByText("Review_Message"), nullptr);

    EXPECT_TRUE(driver->tapText("OK"));
    // A tap reports clicked, then will, then did, all with the tapped index 1.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "clicked 1 tag 20000001", "will 1", "did 1" }));
    EXPECT_TRUE(driver->alerts().empty());
    EXPECT_FALSE(alert->visible());
    EXPECT_EQ(driver->findByText("Review_Message"), nullptr);
    // The record of what was shown outlives the dismissal.
    ASSERT_EQ(platform::ui::AlertPresenter::shared().history().size(), 1u);
}

TEST_F(DialogTest, DismissingFromCodeSkipsTheClick)
{
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto alert = std::make_shared<AlertView>("Title", "", delegate, "OK");
    alert->show();
    // Dismissing from code skips the click and sends only will and did.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "will 0", "did 0" }));
    // A second dismissal of a hidden alert says nothing.
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate->calls.size(), 2u);
}

TEST_F(DialogTest, AGoneDelegateIsNotCalledAndTheShownAlertStaysAlive)
{
    std::weak_ptr<AlertView> weakAlert;
    {
        auto delegate = std::make_shared<RecordingAlertDelegate>();
        auto alert = std::make_shared<AlertView>("Title", "Message", delegate, "Later", std::vector<std::string> { "OK" });
        weakAlert = alert;
        alert->show();
    }
    // The test's own handles to the delegate and the alert have gone out of scope, yet the
    // presenter still holds the alert.
    ASSERT_FALSE(weakAlert.expired()) << "a shown alert is kept by the presenter";
    EXPECT_TRUE(driver->clickDialogButton("Later"));
    // After dismissal the presenter may release the alert, so the alert is either gone or hidden.
    EXPECT_TRUE(weakAlert.lock() == nullptr || !weakAlert.lock()->visible());
}

TEST_F(DialogTest, TextInputStylesMakeTheirFields)
{
    struct Case {
        AlertViewStyle style;
        int fields;
        bool firstSecure;
    };
    const Case cases[] = {
        { AlertViewStyle::Default, 0, false },
        { AlertViewStyle::PlainTextInput, 1, false },
        { AlertViewStyle::SecureTextInput, 1, true },
        { AlertViewStyle::LoginAndPasswordInput, 2, false },
    };
    for (const auto& c : cases) {
        // Built on the stack with an empty delegate and never shown, so which fields exist depends
        // only on the style.
        AlertView alert("New Folder", "", {}, "Cancel", { "Save" });
        alert.setAlertViewStyle(c.style);
        EXPECT_EQ(alert.textFieldAtIndex(0) != nullptr, c.fields >= 1);
        EXPECT_EQ(alert.textFieldAtIndex(1) != nullptr, c.fields >= 2);
        EXPECT_EQ(alert.textFieldAtIndex(2), nullptr);
        if (c.fields >= 1) {
            EXPECT_EQ(alert.textFieldAtIndex(0)->secureTextEntry(), c.firstSecure);
        }
        if (c.fields == 2) {
            // The login style's second field is always secure, while its first field is not.
            EXPECT_TRUE(alert.textFieldAtIndex(1)->secureTextEntry());
        }
    }
}

TEST_F(DialogTest, TypedTextReachesTheFieldAndGatesTheFirstOtherButton)
{
    auto delegate = std::make_shared<RecordingAlertDelegate>();
    auto alert = std::make_shared<AlertView>("New Folder", "", delegate, "Cancel", std::vector<std::string> { "Save" });
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    alert->textFieldAtIndex(0)->setPlaceholder("Title");
    alert->show();
    // Showing a text-input alert makes its first field the first responder.
    EXPECT_TRUE(alert->textFieldAtIndex(0)->isFirstResponder());

    // The delegate returns false while the text is empty, so the Save tap is refused and the alert
    // stays up.
    EXPECT_FALSE(driver->clickDialogButton("Save")) << "empty text: the delegate disables Save";
    EXPECT_TRUE(alert->visible());
    driver->type("Music");
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "Music");
    EXPECT_TRUE(driver->clickDialogButton("Save"));
    EXPECT_EQ(delegate->calls.front(), "clicked 1 tag 0");
    // Clicking Save also resigns the field.
    EXPECT_FALSE(alert->textFieldAtIndex(0)->isFirstResponder());
}

TEST_F(DialogTest, AlertsStackAndTheFrontOneIsShown)
{
    auto first = std::make_shared<AlertView>("First", "", std::weak_ptr<AlertViewDelegate> {}, "OK");
    auto second = std::make_shared<AlertView>("Second", "", std::weak_ptr<AlertViewDelegate> {}, "OK");
    first->show();
    second->show();
    // Only the newest alert is on screen; dismissing it brings back the one beneath.
    EXPECT_EQ(driver->topAlert(), second);
    EXPECT_EQ(driver->findByText("First"), nullptr);
    EXPECT_TRUE(driver->clickDialogButton("OK"));
    EXPECT_EQ(driver->topAlert(), first);
    EXPECT_NE(driver->findByText("First"), nullptr);
}

TEST_F(DialogTest, ActionSheetNumbersDestructiveOthersThenCancel)
{
    auto delegate = std::make_shared<RecordingSheetDelegate>();
    auto sheet = std::make_shared<ActionSheet>("Delete_Warning", delegate, "Cancel", "Delete", std::vector<std::string> { "Play", "Rename" });
    // Sheet numbering puts the destructive button first at 0 and the others from 1, with Cancel
    // last at 3; an index past the end gives an empty title.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->buttonTitleAtIndex(2), "Rename");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->buttonTitleAtIndex(7), "");

    auto anchor = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    driver->window().addSubview(anchor);
    // Showing from a rect records Rect as the sheet's origin.
    sheet->showFromRect({ 1, 1, 2, 2 }, anchor, true);
    EXPECT_EQ(sheet->origin(), ActionSheet::Origin::Rect);
    ASSERT_EQ(driver->actionSheets().size(), 1u);
    EXPECT_TRUE(driver->tapText("Rename"));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "clicked 2", "did 2" }));
}

TEST_F(DialogTest, CancellingASheetReportsTheCancelIndex)
{
    auto delegate = std::make_shared<RecordingSheetDelegate>();
    auto sheet = std::make_shared<ActionSheet>("", delegate, "Cancel", "", std::vector<std::string> { "Reply", "Copy" });
    sheet->addButtonWithTitle("Extra");
    sheet->showInView(driver->windowPointer());
    sheet->cancel();
    // With no destructive button, Reply and Copy take 0 and 1 and Cancel 2, so cancel() sends the
    // cancel callback and then did with 2; Extra is added only after construction.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "cancel", "did 2" }));
    EXPECT_TRUE(driver->actionSheets().empty());
}

} // namespace
