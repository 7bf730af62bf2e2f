#include "platform/app/Application.h"

#include "tests/support/AppEnvironment.h"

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
