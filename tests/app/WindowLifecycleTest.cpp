/*
 * Checks that KNWindowLifecycle passes window events to the delegate's start-up hooks and guards
 * closing. Its constructor takes a close callback and a predicate that says whether downloads are
 * running. Resigning active saves the context. Entering the background saves and backs up cookies.
 * Becoming active registers the audio session. Closing happens at once when nothing downloads.
 * Otherwise one quit question is shown: Cancel keeps the window, and Quit calls the close callback
 * once.
 */
#include "app/KNWindowLifecycle.h"
#include "tests/ui/UiTestEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;
using platform::ui::CloseDecision;

namespace {

TEST(WindowLifecycleTest, TheWindowsEventsReachTheApplicationDelegate)
{
    kinora::testing::UiTestEnvironment env;
    std::vector<std::string> calls;
    StartupHooks hooks;
    hooks.saveContext = [&] { calls.push_back("save"); };
    hooks.backupCookies = [&] { calls.push_back("cookies"); };
    hooks.registerAudioSession = [&] { calls.push_back("audio"); };
    env.delegate->setStartupHooks(std::move(hooks));
    auto lifecycle = std::make_shared<KNWindowLifecycle>([] {}, [] { return false; });

    lifecycle->windowWillResignActive();
    EXPECT_EQ(calls, std::vector<std::string> { "save" });
    calls.clear();
    lifecycle->windowDidEnterBackground();
    EXPECT_EQ(calls, (std::vector<std::string> { "save", "cookies" }));
    calls.clear();
    lifecycle->windowWillEnterForeground();
    lifecycle->windowDidBecomeActive();
    EXPECT_EQ(calls, std::vector<std::string> { "audio" });
    // Entering the background can start a background task, so the loop runs until every such task
    // has ended. The ten-second bound keeps a failure from hanging.
    env.app.mainLoop().runUntil([] { return platform::Application::shared().activeBackgroundTaskCount() == 0; }, std::chrono::seconds(10));
}

TEST(WindowLifecycleTest, ClosingWhileDownloadsRunAsksOnceAndQuitClosesTheWindow)
{
    kinora::testing::UiTestEnvironment env;
    int closed = 0;
    bool downloading = false;
    auto lifecycle = std::make_shared<KNWindowLifecycle>([&] { ++closed; }, [&] { return downloading; });
    EXPECT_EQ(lifecycle->windowShouldClose(), CloseDecision::CloseNow);

    downloading = true;
    EXPECT_EQ(lifecycle->windowShouldClose(), CloseDecision::AskFirst);
    // settle presents the question before the test looks for it.
    env.driver->settle();
    ASSERT_NE(env.driver->topAlert(), nullptr);
    // A second close request while the question is up does not stack another question.
    EXPECT_EQ(lifecycle->windowShouldClose(), CloseDecision::AskFirst);
    ASSERT_TRUE(env.driver->clickDialogButton("Cancel"));
    EXPECT_EQ(env.driver->topAlert(), nullptr);
    EXPECT_EQ(closed, 0);

    // Cancelled: the next close asks again; "Quit" closes the window.
    EXPECT_EQ(lifecycle->windowShouldClose(), CloseDecision::AskFirst);
    env.driver->settle();
    ASSERT_TRUE(env.driver->clickDialogButton("Quit"));
    EXPECT_EQ(closed, 1);
}

} // namespace
