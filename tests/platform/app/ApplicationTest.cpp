#include "platform/app/Application.h"

#include "tests/support/AppEnvironment.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/Wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

using namespace platform;

TEST(Application, BackgroundTaskExpiresAfterTheTimeLimitUnlessEnded)
{
    kinora::testing::AppEnvironment environment;
    auto& application = Application::shared();
    int expired = 0;
    const auto ended = application.beginBackgroundTask([&] { ++expired; });
    const auto running = application.beginBackgroundTask([&] { ++expired; });
    EXPECT_NE(ended, running);
    application.endBackgroundTask(ended);
    application.endBackgroundTask(ended); // twice: ignored
    application.endBackgroundTask(kBackgroundTaskInvalid);
    EXPECT_EQ(application.activeBackgroundTaskCount(), 1u);

    environment.clock().advance(Application::kBackgroundTimeLimit);
    EXPECT_EQ(expired, 1);
    application.endBackgroundTask(running);
    EXPECT_EQ(application.activeBackgroundTaskCount(), 0u);
}

// The desktop's opener may run as long as the browser it starts: openURL() hands the
// address over and returns while the opener still runs, so the window never freezes on it.
TEST(Application, OpenURLDoesNotWaitForTheOpener)
{
    kinora::testing::TemporaryDirectory dir;
    const auto fifo = dir.path() / "release";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto opened = dir.path() / "opened";
    {
        std::ofstream script(dir.path() / "xdg-open");
        // Records the address, then stays until the test releases it.
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\ncat '" << fifo.string() << "' > /dev/null\n";
    }
    std::filesystem::permissions(dir.path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = dir.path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    kinora::testing::ScopedEnvironment searchPath("PATH", path.c_str());

    auto returned = std::async(std::launch::async, [] { return Application::shared().openURL("https://example.com/page"); });
    const bool returnedWhileRunning = returned.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(kinora::testing::waitUntil([&] { return std::filesystem::exists(opened); }));
    // Releases the opener (opening the pipe for writing waits until it reads).
    if (std::filesystem::exists(opened))
        ::close(::open(fifo.c_str(), O_WRONLY));
    EXPECT_TRUE(returnedWhileRunning) << "openURL() waited for the opener";
    EXPECT_TRUE(returned.get());
    std::ifstream in(opened);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "https://example.com/page");
}
