#include "platform/foundation/FileChangeMonitor.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace platform;

namespace {

using namespace std::chrono_literals;

TEST(FileChangeMonitorTest, AWrittenFileOfTheListIsHeardOnTheRunLoopOncePerBurst)
{
    kinora::testing::AppEnvironment env;
    int heard = 0;
    auto monitor = FileChangeMonitor::watch(env.home(), { "store", "store-wal" }, [&] { ++heard; });
    ASSERT_TRUE(monitor) << monitor.error().localizedDescription();

    // A burst of writes before the run loop turns: one look.
    for (int i = 0; i < 5; ++i)
        std::ofstream(env.home() / "store-wal", std::ios::app) << "commit " << i << '\n';
    ASSERT_TRUE(env.mainLoop().runUntil([&] { return heard > 0; }, 10s)) << "no change heard";
    env.mainLoop().runUntilIdle();
    EXPECT_LE(heard, 2); // the writes may straddle one post; never one per write

    // Heard again after the first look has run; no clock time needs to pass.
    const int before = heard;
    std::ofstream(env.home() / "store") << "main file";
    EXPECT_TRUE(env.mainLoop().runUntil([&] { return heard > before; }, 10s));
}

TEST(FileChangeMonitorTest, AMissingDirectoryIsAnErrorAndDestroyingStopsTheWorker)
{
    kinora::testing::AppEnvironment env;
    EXPECT_FALSE(FileChangeMonitor::watch(env.home() / "missing", { "x" }, [] {}));
    // Made and dropped at once: the destructor must not wait for a change that never comes.
    auto monitor = FileChangeMonitor::watch(env.home(), { "x" }, [] {});
    ASSERT_TRUE(monitor);
    monitor->reset();
}

} // namespace
