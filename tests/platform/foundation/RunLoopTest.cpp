#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>();
        loop = std::make_shared<RunLoop>(clock);
        RunLoop::setMain(loop);
    }
    void TearDown() override { RunLoop::setMain(nullptr); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<RunLoop> loop;
};

TEST_F(RunLoopTest, TimersFireInDueOrderAsTheClockAdvances)
{
    std::vector<std::string> fired;
    loop->scheduleTimer(3s, [&] { fired.push_back("3s"); });
    loop->scheduleTimer(1s, [&] { fired.push_back("1s"); });
    loop->scheduleTimer(1s, [&] { fired.push_back("1s-second"); });
    loop->post([&] { fired.push_back("task"); });

    clock->advance(500ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "task" }));
    clock->advance(2500ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "task", "1s", "1s-second", "3s" }));
}

TEST_F(RunLoopTest, TimerSeesItsOwnDueTimeAndCanScheduleMore)
{
    const auto start = clock->now();
    std::vector<Clock::Duration> seen;
    loop->scheduleTimer(2s, [&] {
        seen.push_back(clock->now() - start);
        loop->scheduleTimer(1s, [&] { seen.push_back(clock->now() - start); });
    });
    clock->advance(10s);
    EXPECT_EQ(seen, (std::vector<Clock::Duration> { 2s, 3s }));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalUntilInvalidated)
{
    int count = 0;
    {
        Timer timer(*loop, 5s, Timer::Repeats::Yes, [&] { ++count; });
        clock->advance(13s);
        EXPECT_EQ(count, 2);
        clock->advance(2s);
        EXPECT_EQ(count, 3);
    }
    clock->advance(60s);
    EXPECT_EQ(count, 3);
}

TEST_F(RunLoopTest, TimerInvalidatingItselfWhileFiring)
{
    int count = 0;
    Timer timer;
    timer = Timer(*loop, 1s, Timer::Repeats::Yes, [&] {
        if (++count == 2)
            timer.invalidate();
    });
    clock->advance(10s);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, CancelledTimerNeverFires)
{
    bool fired = false;
    const auto id = loop->performAfterDelay(1s, [&] { fired = true; });
    loop->cancelTimer(id);
    clock->advance(5s);
    EXPECT_FALSE(fired);
}

TEST_F(RunLoopTest, PerformOnMainFromAnotherThreadWaitsForTheMainLoop)
{
    // Shared with the worker, which may outlive the test when it never gets its answer.
    struct Shared {
        std::atomic<bool> ranOnMain { false };
        std::atomic<bool> workerDone { false };
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared] {
        RunLoop::performOnMain([shared] { shared->ranOnMain = RunLoop::isMainThread(); }, Wait::Yes);
        shared->workerDone = true;
    });
    const bool done = loop->runUntil([&] { return shared->workerDone.load(); }, 5s);
    EXPECT_TRUE(done);
    if (!done) {
        // A task posted but not run would keep the worker waiting for ever: run what is
        // there once more, and leave a worker that still waits rather than join it.
        loop->runUntilIdle();
        if (!shared->workerDone) {
            worker.detach();
            return;
        }
    }
    worker.join();
    EXPECT_TRUE(shared->ranOnMain);
}

TEST_F(RunLoopTest, PerformOnMainFromMainWithWaitRunsInline)
{
    bool ran = false;
    RunLoop::performOnMain([&] { ran = true; }, Wait::Yes);
    EXPECT_TRUE(ran);
    RunLoop::performOnMain([&] { ran = false; }, Wait::No);
    EXPECT_TRUE(ran);
    loop->runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST(RunLoopRealClock, RunReturnsAfterStopAndFiresRealTimers)
{
    RunLoop loop;
    bool fired = false;
    loop.scheduleTimer(10ms, [&] {
        fired = true;
        loop.stop();
    });
    loop.run();
    EXPECT_TRUE(fired);
}
