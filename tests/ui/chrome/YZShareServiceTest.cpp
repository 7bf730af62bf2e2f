/*
 * Tests the share service from the user's side. A screen with a share button is shown in a UI test
 * environment, and the button's tap calls shareLink with a fixed link and message. Each test then
 * drives taps and finishes animations before checking what is presented. On the tablet idiom the
 * sheet is a popover that a second share closes, while on the phone idiom it is full screen with a
 * cancel button. Each sharing action is checked through a launcher that records argument lists,
 * and copying is checked on the general pasteboard.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Pasteboard.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/chrome/YZShareService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kinora;
using namespace platform::ui;

namespace {

// Records each argument vector it is asked to start and reports success. Tests can then compare
// the exact argv, and dismissing actions can be shown to start nothing.
struct RecordingLauncher : platform::ProcessLauncher {
    std::vector<std::vector<std::string>> launched;
    platform::Status launch(const std::vector<std::string>& argv) override
    {
        launched.push_back(argv);
        return platform::success();
    }
};

// A screen with a share button, as the detail screen and the More page have.
struct SharingScreen : ViewController {
    std::shared_ptr<Button> shareButton;
    void viewDidLoad() override
    {
        shareButton = std::make_shared<Button>(Rect { 20, 80, 60, 30 });
        shareButton->setTitle("Share");
        shareButton->setAccessibilityIdentifier("shareButton");
        view()->addSubview(shareButton);
    }
};

// The query string holds & and =, so the share page URLs below must escape them.
const std::string kLink = "http://127.0.0.1:9/watch?v=abcdefghijk&feature=share";
// Holds &, quotes, %, #, a colon and non-ASCII letters. Each must be escaped in the share URLs and
// must reach the mail helper's arguments unchanged.
const std::string kMessage = "Tom & Jerry: \"the chase\" 100% ünïcode #1";

class ShareServiceTest : public ::testing::Test {
protected:
    // Builds a fresh environment for the idiom and makes the screen the root. It wires the button
    // to shareLink and settles layout so the button can be tapped by identifier. Snapshots calls
    // it once per idiom.
    void show(UserInterfaceIdiom idiom)
    {
        env.reset(); // one environment at a time: it configures the process-wide screen
        env = std::make_unique<kinora::testing::UiTestEnvironment>(idiom);
        screen = std::make_shared<SharingScreen>();
        env->driver->setRootViewController(screen);
        service = std::make_shared<YZShareService>(screen, launcher);
        // The lambda captures this, so it reads the service and screen fields when the tap
        // happens, not when it is wired.
        screen->shareButton->addAction([this](Control&) {
            service->shareLink(kLink, kMessage, screen->shareButton, screen->view(), "Share");
        }, ControlEventTouchUpInside);
        env->driver->settle();
    }
    // Null when nothing is presented or when the presented controller is not the share sheet.
    std::shared_ptr<YZShareSheetViewController> sheet() const
    {
        return std::dynamic_pointer_cast<YZShareSheetViewController>(screen->presentedViewController());
    }

    std::unique_ptr<kinora::testing::UiTestEnvironment> env;
    // Created with the fixture and kept across show calls, so launched accumulates over a whole
    // test.
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
    std::shared_ptr<SharingScreen> screen;
    std::shared_ptr<YZShareService> service;
};

TEST_F(ShareServiceTest, OnATabletASecondTapOnShareClosesThePopover)
{
    show(UserInterfaceIdiom::Pad);
    ASSERT_TRUE(env->driver->tapId("shareButton"));
    env->driver->finishAnimations();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->modalPresentationStyle(), ModalPresentationStyle::Popover);
    EXPECT_TRUE(service->isPopoverVisible());
    EXPECT_EQ(env->driver->findById("share.cancel"), nullptr); // a popover closes by tapping beside it

    // Converting the button's bounds to a null view gives its rect in window coordinates. A tap at
    // its centre is a second tap on Share, not a choice in the sheet.
    env->driver->tapAt(screen->shareButton->convertRectToView(screen->shareButton->bounds(), nullptr).center());
    env->driver->finishAnimations();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(service->isPopoverVisible());
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(ShareServiceTest, OnATabletSharingAgainWhileThePopoverShowsOnlyClosesIt)
{
    show(UserInterfaceIdiom::Pad);
    service->shareLink(kLink, kMessage, screen->shareButton, screen->view(), "Share");
    env->driver->finishAnimations();
    ASSERT_TRUE(service->isPopoverVisible());
    // The second call while the popover shows only dismisses it, and the third shows it again, so
    // repeated calls toggle.
    service->shareLink(kLink, kMessage, screen->shareButton, screen->view(), "Share");
    env->driver->finishAnimations();
    EXPECT_FALSE(screen->presentedViewController());
    service->shareLink(kLink, kMessage, screen->shareButton, screen->view(), "Share");
    env->driver->finishAnimations();
    EXPECT_TRUE(service->isPopoverVisible());
}

TEST_F(ShareServiceTest, OnAPhoneTheSheetIsModalWithTheMessageAndTheLinkAndCancels)
{
    show(UserInterfaceIdiom::Phone);
    ASSERT_TRUE(env->driver->tapId("shareButton"));
    env->driver->finishAnimations();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->modalPresentationStyle(), ModalPresentationStyle::FullScreen);
    EXPECT_FALSE(service->isPopoverVisible());
    EXPECT_TRUE(env->driver->findByText(kMessage));
    EXPECT_TRUE(env->driver->findByText(kLink));
    ASSERT_TRUE(env->driver->tapId("share.cancel"));
    env->driver->finishAnimations();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(launcher->launched.empty());
}

TEST_F(ShareServiceTest, CopyLinkPutsTheLinkOnTheGeneralPasteboard)
{
    show(UserInterfaceIdiom::Phone);
    // changeCount is compared as well as the contents, so a pasteboard that already holds kLink
    // from an earlier test still has to show a fresh write.
    const int before = Pasteboard::generalPasteboard().changeCount();
    ASSERT_TRUE(env->driver->tapId("shareButton"));
    env->driver->finishAnimations();
    ASSERT_TRUE(env->driver->tapId("share.copy"));
    env->driver->finishAnimations();
    EXPECT_EQ(Pasteboard::generalPasteboard().url(), kLink);
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), kLink);
    EXPECT_GT(Pasteboard::generalPasteboard().changeCount(), before);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_TRUE(launcher->launched.empty());
}

// Each way to share starts one helper with its arguments as they are (no shell), and the
// share pages carry the link and message percent-encoded.
struct LaunchCase {
    // Used as the generated test-name suffix and by PrintTo.
    const char* name;
    // Accessibility identifier of the sheet button for this way of sharing.
    const char* identifier;
    // The exact argv expected, helper first.
    std::vector<std::string> argv;
};

// Printed by name, so a failing case names itself.
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

// Reuses the fixture's show and recording launcher; every case runs from the tablet popover.
class ShareLaunchTest : public ShareServiceTest, public ::testing::WithParamInterface<LaunchCase> { };

TEST_P(ShareLaunchTest, StartsTheDesktopHelper)
{
    show(UserInterfaceIdiom::Pad);
    ASSERT_TRUE(env->driver->tapId("shareButton"));
    env->driver->finishAnimations();
    ASSERT_TRUE(env->driver->tapId(GetParam().identifier));
    env->driver->finishAnimations();
    // Exactly one launch is allowed, so an action that started twice fails here.
    ASSERT_EQ(launcher->launched.size(), 1u);
    EXPECT_EQ(launcher->launched.front(), GetParam().argv);
    EXPECT_FALSE(screen->presentedViewController());
}

// kLink and kMessage percent-encoded as the share pages expect. Spaces become %20 and the UTF-8
// bytes of non-ASCII letters are escaped one by one.
const std::string kEncodedLink = "http%3A%2F%2F127.0.0.1%3A9%2Fwatch%3Fv%3Dabcdefghijk%26feature%3Dshare";
const std::string kEncodedMessage = "Tom%20%26%20Jerry%3A%20%22the%20chase%22%20100%25%20%C3%BCn%C3%AFcode%20%231";

// Mail passes the message raw as the subject, and the message, a blank line and the link as the
// body. The browser gets the bare link. The three web share pages carry the encoded link, and two
// of them also carry the encoded message.
INSTANTIATE_TEST_SUITE_P(Sharing, ShareLaunchTest,
    ::testing::Values(LaunchCase { "Mail", "share.email", { "xdg-email", "--subject", kMessage, "--body", kMessage + "\n\n" + kLink } },
        LaunchCase { "Browser", "share.browser", { "xdg-open", kLink } },
        LaunchCase { "Twitter", "share.twitter", { "xdg-open", "https://twitter.com/intent/tweet?url=" + kEncodedLink + "&text=" + kEncodedMessage } },
        LaunchCase { "Facebook", "share.facebook", { "xdg-open", "https://www.facebook.com/sharer/sharer.php?u=" + kEncodedLink } },
        LaunchCase { "Reddit", "share.reddit", { "xdg-open", "https://www.reddit.com/submit?url=" + kEncodedLink + "&title=" + kEncodedMessage } }),
    [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Pictures of the sheet to look at: KINORA_SNAPSHOT_DIR=/some/dir.
TEST_F(ShareServiceTest, Snapshots)
{
    // Skipped unless the variable is set; one picture per idiom is written into that directory
    // with the sheet open.
    const char* dir = std::getenv("KINORA_SNAPSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "set KINORA_SNAPSHOT_DIR to write the snapshots";
    // show resets the environment on each pass, so the tablet picture does not inherit the phone's
    // presented sheet.
    for (auto [idiom, name] : { std::pair { UserInterfaceIdiom::Phone, "share-phone.png" }, std::pair { UserInterfaceIdiom::Pad, "share-tablet.png" } }) {
        show(idiom);
        ASSERT_TRUE(env->driver->tapId("shareButton"));
        env->driver->finishAnimations();
        ASSERT_TRUE(env->driver->snapshot(std::filesystem::path(dir) / name).ok());
    }
}

} // namespace
