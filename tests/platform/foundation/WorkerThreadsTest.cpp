/*
 * Checks how WorkerThreads manages its jobs. When the owner is destroyed, it requests a stop and
 * joins each job before the destructor returns. A job that throws is logged once, with the owner's
 * name and the exception message, and the other jobs still run. A job started after requestStop
 * receives a token that already reports the stop.
 */
#include "platform/foundation/WorkerThreads.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform::testing {
namespace {

using namespace std::chrono_literals;

TEST(WorkerThreads, DestroyingTheOwnerStopsAndJoinsItsJobs)
{
    std::atomic<int> stopped { 0 };
    {
        WorkerThreads workers("test");
        for (int i = 0; i < 3; ++i) {
            workers.start([&](std::stop_token stop) {
                // Returns at the stop; the limit only keeps a broken owner from hanging the test.
                std::mutex mutex;
                std::condition_variable_any never;
                std::unique_lock lock(mutex);
                // The predicate always returns false, so only the stop or the time limit ends the
                // wait; checking stop_requested afterwards tells the two apart, and only a real
                // stop is counted.
                if (never.wait_for(lock, stop, 20s, [] { return false; }); stop.stop_requested())
                    ++stopped;
            });
        }
        // All three jobs are still blocked here, because nothing has requested a stop before the
        // owner is destroyed.
        EXPECT_EQ(workers.runningCount(), 3u);
    }
    // Every job returned before the destructor did, and each saw the stop.
    EXPECT_EQ(stopped.load(), 3);
}

TEST(WorkerThreads, AnExceptionEndsOnlyItsJobAndIsLogged)
{
    std::vector<std::string> lines;
    std::mutex linesMutex;
    // Log lines are collected for the scope of the test; the mutex is needed because the jobs log
    // from their own worker threads.
    ScopedLogCapture capture([&](const std::string& line) {
        std::lock_guard lock(linesMutex);
        lines.push_back(line);
    });
    std::atomic<bool> otherRan { false };
    {
        WorkerThreads workers("thrower");
        workers.start([](std::stop_token) { throw std::runtime_error("boom"); });
        workers.start([&](std::stop_token) { otherRan = true; });
    }
    EXPECT_TRUE(otherRan);
    // Exactly one line is expected: the report of the thrown exception, naming the owner and
    // carrying the message. The job that returns normally logs nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("thrower"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("boom"), std::string::npos) << lines[0];
}

TEST(WorkerThreads, JobsStartedAfterAStopGetAStoppedToken)
{
    std::atomic<bool> sawStop { false };
    {
        WorkerThreads workers("test");
        workers.requestStop();
        workers.start([&](std::stop_token stop) { sawStop = stop.stop_requested(); });
    }
    EXPECT_TRUE(sawStop);
}

} // namespace
} // namespace platform::testing
