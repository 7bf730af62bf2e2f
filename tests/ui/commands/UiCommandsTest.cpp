/*
 * Tests the snapshot and ui commands and the default window launch by running the command line
 * with the UI commands registered. Output and error go to string streams. Snapshot tests start a
 * local simulated service so screens load their feeds from it, then check the written PNG's pixel
 * size or the printed view tree. Usage cases expect status 2 for bad arguments and 1 when no
 * display can be opened. Other tests check that a link reaches an already listening socket through
 * the main run loop, and that snapshot waits for a loading screen up to its --timeout.
 */
#include "app/KNLinkHandoff.h"
#include "app/commands/KinoraCommandLine.h"
#include "platform/ui/Image.h"
#include "tests/ui/UiTestEnvironment.h"
#include "ui/commands/UiCommands.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "tools/kinora-sim/Server.h"
#include "ui/chrome/YCContentLoading.h"
#include "tests/support/ScopedEnvironment.h"

#include <thread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

using namespace kinora;

using kinora::testing::ScopedEnvironment;

namespace {

// Phone and tablet snapshots must be 640x1136 and 768x1024 pixels. Only the picture's size is
// compared, not its content.
TEST(UiCommandsTest, SnapshotDrawsARegisteredScreenAtDeviceSize)
{
    kinora::testing::UiTestEnvironment env;
    // The featured tab under the screen loads its feed: from the stand-in, never the network.
    sim::Server service;
    // The command's --service points at this server's base URL. A failed start stops the test
    // before any command runs.
    ASSERT_TRUE(service.start().ok());
    struct Case {
        std::string device;
        int width;
        int height;
    };
    for (const Case& c : { Case { "phone", 640, 1136 }, Case { "tablet", 768, 1024 } }) {
        // A fresh command line per device, so nothing registered or parsed for the phone carries
        // into the tablet run.
        KinoraCommandLine commandLine;
        registerUiCommands(commandLine.registry());
        std::ostringstream out, err;
        const auto file = env.app.home() / ("playback-" + c.device + ".png");
        // The global options --home and --service come before the command name; the screen is
        // named by its controller class.
        const int status = commandLine.run({ "--home", env.app.home().string(), "--service", service.baseUrl(), "snapshot", "--device", c.device, "KNSettingsPlaybackViewController", "--out", file.string() }, out, err);
        ASSERT_EQ(status, 0) << err.str();
        auto image = platform::ui::Image::imageWithContentsOfFile(file);
        ASSERT_TRUE(image.ok());
        EXPECT_EQ((*image)->pixelWidth(), c.width);
        EXPECT_EQ((*image)->pixelHeight(), c.height);
    }
}

TEST(UiCommandsTest, AnUnknownScreenIsAUsageError)
{
    kinora::testing::UiTestEnvironment env;
    KinoraCommandLine commandLine;
    registerUiCommands(commandLine.registry());
    std::ostringstream out, err;
    const int status = commandLine.run({ "--home", env.app.home().string(), "snapshot", "NoSuchScreen", "--out", (env.app.home() / "x.png").string() }, out, err);
    // Status 2 is the usage-error code these tests expect for arguments the command refuses.
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("no screen named NoSuchScreen"), std::string::npos) << err.str();
}

} // namespace

namespace {

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Runs a new command line with the UI commands registered. It puts --home and the environment's
// home in front of the given arguments, so every call uses the test's home. arguments is taken by
// value so it can be changed here.
CommandRun runKinora(const kinora::testing::UiTestEnvironment& env, std::vector<std::string> arguments)
{
    KinoraCommandLine commandLine;
    registerUiCommands(commandLine.registry());
    arguments.insert(arguments.begin(), { "--home", env.app.home().string() });
    std::ostringstream out, err;
    const int status = commandLine.run(arguments, out, err);
    return { status, out.str(), err.str() };
}

TEST(UiCommandsTest, SnapshotOfTheMainFramePrintsTheVisibleTree)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    const auto file = env.app.home() / "main.png";
    sim::Server service;
    ASSERT_TRUE(service.start().ok());
    const auto run = runKinora(env, { "--service", service.baseUrl(), "snapshot", "--device", "phone", "main", "--tree", "--out", file.string() });
    ASSERT_EQ(run.status, 0) << run.err;
    // The TabBar's frame 0,519 320x49 ends at 568, half of the phone's 1136 pixels, so frames
    // print in points. Its buttons start at 0,0, so each frame is relative to its parent.
    EXPECT_NE(run.out.find("TabBarButton \"Featured\" (0,0 64x49)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("TabBarButton \"More\""), std::string::npos) << run.out;
    // The featured tab's title is its drop-down of feeds, on the first: trending.
    EXPECT_NE(run.out.find("Button #FeaturedTitleButton \"Trending  \u25BE\""), std::string::npos) << run.out;
    // Nested views are indented below their parents.
    EXPECT_NE(run.out.find("\n    TabBar (0,519 320x49)\n      TabBarButton"), std::string::npos) << run.out;
    // With --tree the view tree goes to out, and the picture is still written to --out.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(UiCommandsTest, SnapshotTakesAWindowSize)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    const auto file = env.app.home() / "wide.png";
    sim::Server service;
    ASSERT_TRUE(service.start().ok());
    // --size overrides the device size: 1024x640 here, instead of the tablet's 768x1024 seen in
    // the first test.
    const auto run = runKinora(env, { "--service", service.baseUrl(), "snapshot", "--device", "tablet", "--size", "1024x640", "more", "--out", file.string() });
    ASSERT_EQ(run.status, 0) << run.err;
    auto image = platform::ui::Image::imageWithContentsOfFile(file);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ((*image)->pixelWidth(), 1024);
    EXPECT_EQ((*image)->pixelHeight(), 640);
}

struct UsageCase {
    std::string name;
    std::vector<std::string> arguments;
    // Expected exit code: 2 for usage errors, and 1 when the arguments are valid but no window can
    // be opened.
    int status;
    // A fragment that must appear somewhere in err; the rest of the line is not matched.
    std::string message;
};

// Printed by name, so a failing case names itself.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UiCommandsUsageTest : public ::testing::TestWithParam<UsageCase> { };

TEST_P(UiCommandsUsageTest, RefusesWithOneLine)
{
    const auto& c = GetParam();
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    // DISPLAY and WAYLAND_DISPLAY are unset for this case, so cases that would open a window end
    // with status 1 instead.
    ScopedEnvironment noDisplay("DISPLAY", nullptr);
    ScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    // Keeps the runtime directory inside the test home, as ALinkGoesToTheWindowAlreadyRunning
    // does.
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", (env.app.home() / "run").c_str());
    const auto run = runKinora(env, c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// The route list in the first case marks parameterised routes with CODE, USER, PATH and NAME. The
// device option is accepted before no command or a bare link, as --device X or --device=X, and an
// unknown device is a usage error.
INSTANTIATE_TEST_SUITE_P(Lines, UiCommandsUsageTest,
    ::testing::Values(UsageCase { "UnknownRouteListsTheKnown", { "snapshot", "nowhere", "--out", "x.png" }, 2, "(routes: account, categories, category:CODE, channel:USER, downloads, faq, featured, feed:PATH, finished, folder:NAME, history, main, more" },
        UsageCase { "BadSize", { "snapshot", "main", "--size", "big", "--out", "x.png" }, 2, "--size must be WIDTHxHEIGHT" },
        UsageCase { "NoPlaceForThePicture", { "snapshot", "main" }, 2, "--out FILE.png" },
        UsageCase { "UiOnAnUnknownRoute", { "ui", "nowhere" }, 2, "no screen named nowhere" },
        UsageCase { "NoCommandOpensTheWindowWhichNeedsADisplay", {}, 1, "no display to open a window on" },
        UsageCase { "AVideoLinkOpensTheWindowWhichNeedsADisplay", { "https://youtu.be/abcdefghijk" }, 1, "no display to open a window on" },
        // The window's device goes before the bare command and before a link, as for `ui`.
        UsageCase { "NoCommandTakesTheDevice", { "--device", "phone" }, 1, "no display to open a window on" },
        UsageCase { "NoCommandTakesTheDeviceWithAnEqualsSign", { "--device=tablet" }, 1, "no display to open a window on" },
        UsageCase { "ALinkTakesTheDevice", { "--device", "phone", "https://youtu.be/abcdefghijk" }, 1, "no display to open a window on" },
        UsageCase { "NoCommandRefusesAnUnknownDevice", { "--device", "watch" }, 2, "--device" },
        UsageCase { "ALinkToNoVideo", { "https://example.com/page" }, 2, "not a video link" },
        UsageCase { "AWordIsStillAnUnknownCommand", { "frobnicate" }, 2, "unknown command 'frobnicate'" }),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

// The listener is opened first at the socket path under the test's runtime directory. The command
// given a bare link then finds it there and hands the link over instead of opening a window.
TEST(UiCommandsTest, ALinkGoesToTheWindowAlreadyRunning)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", (env.app.home() / "run").c_str());
    std::vector<std::string> received;
    auto listening = KNLinkHandoff::listen(KNLinkHandoff::socketPath(), [&](const std::string& url) { received.push_back(url); });
    ASSERT_TRUE(listening.ok()) << listening.error().localizedDescription();
    // The command blocks until the listener has taken the link; the listener thread
    // answers without the main run loop, which then delivers the link here.
    const auto run = runKinora(env, { "https://www.youtube.com/watch?v=abcdefghijk&t=3" });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("handed the link"), std::string::npos);
    // The callback is delivered on the main loop, so the loop is spun until a link arrives or ten
    // seconds pass; the check below fails if none came.
    env.app.mainLoop().runUntil([&] { return !received.empty(); }, std::chrono::seconds(10));
    EXPECT_EQ(received, std::vector<std::string> { "https://www.youtube.com/watch?v=abcdefghijk&t=3" });
}

} // namespace

namespace {

// A screen whose content arrives from another thread after it appears, or never.
class LoadingScreen : public platform::ui::ViewController, public YCContentLoading {
public:
    // With arrives false the screen never finishes loading, which drives the timeout case.
    explicit LoadingScreen(bool arrives) : m_arrives(arrives) {}
    // Joins the worker before the members are destroyed. The worker only posts a block and
    // returns, so the join does not wait on the main loop.
    ~LoadingScreen() override
    {
        if (m_worker.joinable())
            m_worker.join();
    }
    // True until the posted block has run on the main loop; the snapshot command is expected to
    // wait while this holds.
    bool isLoadingContent() const override { return !m_loaded; }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        // Starts at most one worker, even if the screen appears again.
        if (!m_arrives || m_worker.joinable())
            return;
        // The thread and the posted block hold only a weak pointer, so a screen destroyed before
        // the block runs is left untouched.
        std::weak_ptr<ViewController> weak = weak_from_this();
        m_worker = std::thread([weak] {
            platform::RunLoop::main().post([weak] {
                // The downcast matches how weak was made, from this LoadingScreen object.
                if (auto self = std::static_pointer_cast<LoadingScreen>(weak.lock())) {
                    // The flag and the new label are changed together inside the block, so loading
                    // ends only once the label is in the tree.
                    self->m_loaded = true;
                    auto label = std::make_shared<platform::ui::Label>(platform::ui::Rect { 0, 0, 100, 20 });
                    label->setAccessibilityIdentifier("arrived");
                    self->view()->addSubview(label);
                }
            });
        });
    }

private:
    bool m_arrives;
    bool m_loaded { false };
    std::thread m_worker;
};

// Registers two scenes in one test storyboard so snapshot can find them by name. The first must
// show the label in its tree, and the second must give up after one second with status 1.
TEST(UiCommandsTest, SnapshotWaitsForTheScreensLoadsWithinItsLimit)
{
    kinora::testing::UiTestEnvironment env;
    sim::Server service;
    ASSERT_TRUE(service.start().ok());
    platform::ui::Storyboard::registerScene("SnapshotTestStoryboard", "ArrivingScreen", [] { return std::make_shared<LoadingScreen>(true); });
    platform::ui::Storyboard::registerScene("SnapshotTestStoryboard", "StuckScreen", [] { return std::make_shared<LoadingScreen>(false); });

    YCAppDelegate::setSharedDelegate(nullptr);
    const auto arrived = runKinora(env, { "--service", service.baseUrl(), "snapshot", "ArrivingScreen", "--tree" });
    EXPECT_EQ(arrived.status, 0) << arrived.err;
    EXPECT_NE(arrived.out.find("Label #arrived"), std::string::npos) << "the picture is taken after the content arrived:\n" << arrived.out;

    // The shared delegate is cleared again before the second run, as before the first.
    YCAppDelegate::setSharedDelegate(nullptr);
    const auto stuck = runKinora(env, { "--service", service.baseUrl(), "snapshot", "StuckScreen", "--tree", "--timeout", "1" });
    EXPECT_EQ(stuck.status, 1);
    EXPECT_NE(stuck.err.find("did not finish loading within 1 seconds"), std::string::npos) << stuck.err;
}

} // namespace
