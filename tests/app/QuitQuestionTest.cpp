/*
 * Checks when the app asks before quitting and what the quit alert does. The first two tests use
 * the download manager fixture: the question is wanted only while a download in this process is in
 * the Downloading state, and a manager built with runsDownloads false never asks. The last test
 * shows the alert, clicks each button in turn and checks that only Quit runs the callback.
 */
#include "app/KNQuitQuestion.h"
#include "tests/cache/DownloadTestSupport.h"
#include "tests/ui/UiTestEnvironment.h"

#include <gtest/gtest.h>

using namespace kinora;

namespace {

class QuitQuestionTest : public kinora::testing::DownloadManagerTest { };

TEST_F(QuitQuestionTest, AsksOnlyWhileThisProcessHasADownloadUnderWay)
{
    // A null manager is accepted and answers false.
    EXPECT_FALSE(KNQuitQuestion::shouldAskBeforeQuitting(nullptr));
    startManager();
    EXPECT_FALSE(KNQuitQuestion::shouldAskBeforeQuitting(m_manager.get())) << "nothing to download";

    auto video = addVideo(id(1));
    m_manager->downloadVideo(video);
    // The download starts asynchronously, so the test waits for the Downloading state before
    // asking.
    ASSERT_TRUE(waitFor([&] { return video->state() == KNVideoState::Downloading; }));
    EXPECT_TRUE(KNQuitQuestion::shouldAskBeforeQuitting(m_manager.get()));

    fakeOf(id(1))->end(kinora::testing::FakeOperation::Ending::Finish);
    // Once the fake operation finishes and the manager holds no operations, the answer drops back
    // to false.
    ASSERT_TRUE(waitFor([&] { return m_manager->operations().empty(); }));
    EXPECT_FALSE(KNQuitQuestion::shouldAskBeforeQuitting(m_manager.get())) << "the download has finished";
}

TEST_F(QuitQuestionTest, AManagerThatOnlyKeepsTheRulesNeverAsks)
{
    addVideo(id(1));
    YCVideoDownloadService::Configuration configuration;
    configuration.cache = m_services.cache;
    configuration.folders = m_services.folder;
    configuration.reachWifi = m_wifi;
    configuration.makeOperation = fakeFactory();
    configuration.runsDownloads = false;
    m_manager = YCVideoDownloadService::create(std::move(configuration));
    // Draining the main loop lets any work queued by create run before the question is asked.
    m_env.mainLoop().runUntilIdle();
    EXPECT_FALSE(KNQuitQuestion::shouldAskBeforeQuitting(m_manager.get()));
}

TEST(QuitQuestionAlertTest, QuitRunsTheQuitAndCancelKeepsTheWindow)
{
    // Each button gets a fresh environment, so an alert left over from one case cannot satisfy the
    // next.
    for (const auto& [button, quits] : { std::pair { "Cancel", false }, std::pair { "Quit", true } }) {
        SCOPED_TRACE(button);
        kinora::testing::UiTestEnvironment env;
        bool quit = false;
        KNQuitQuestion::ask([&quit] { quit = true; });
        env.driver->settle();
        auto alert = env.driver->topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "Quit While Downloading?");
        ASSERT_TRUE(env.driver->clickDialogButton(button));
        EXPECT_EQ(quit, quits);
        EXPECT_EQ(env.driver->topAlert(), nullptr);
    }
}

} // namespace
