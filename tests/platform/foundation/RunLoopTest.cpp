/*
 * Tests the run loop with a manual clock and the loop installed as main. Posted tasks and timers
 * run in due order as the clock advances, and timers can repeat, be cancelled, or invalidate
 * themselves while firing. Work handed to the main loop from other threads blocks, runs or gives
 * up as asked. A real-clock loop and the wake-up handler are checked as well.
 */
#include "platform/foundation/MainThreadHandoff.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/Wait.h"
#include "platform/foundation/Timer.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

class RunLoopTest : public ::testing::Test {
protected:
    // Each test gets a fresh clock and loop installed as main. TearDown clears main so no later
    // test reaches a destroyed loop.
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

    // After 500ms only the posted task is due. Advancing to 3s fires both 1s timers in the order
    // they were scheduled, then the 3s timer.
    clock->advance(500ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "task" }));
    clock->advance(2500ms);
    EXPECT_EQ(fired, (std::vector<std::string> { "task", "1s", "1s-second", "3s" }));
}

TEST_F(RunLoopTest, TimerSeesItsOwnDueTimeAndCanScheduleMore)
{
    const auto start = clock->now();
    std::vector<Clock::Duration> seen;
    // The clock jumps 10s in one advance, yet the timer reads 2s past start, so timers fire at
    // their own due times. The timer it schedules, due at 3s, fires within the same advance.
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
        // With a 5s interval, 13s covers the firings at 5s and 10s, and 2s more reaches 15s for
        // the third. Leaving the scope destroys the timer, so nothing more fires.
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
    // The timer is move-assigned into the variable the callback captures by reference, so the
    // callback can invalidate it on the second firing.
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
    // Shared with the worker, which a failing run may have to leave behind.
    auto ranOnMain = std::make_shared<std::atomic<bool>>(false);
    auto workerDone = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([ranOnMain, workerDone] {
        RunLoop::performOnMain([ranOnMain] { *ranOnMain = RunLoop::isMainThread(); }, Wait::Yes);
        *workerDone = true;
    });
    // Posted, and the worker blocks until the main loop runs it.
    const bool posted = kinora::testing::waitUntil([&] { return loop->hasPendingTasks(); });
    EXPECT_FALSE(*workerDone);
    // runUntil runs the loop until the predicate holds and returns false if 5s pass first.
    if (!posted || !loop->runUntil([&] { return workerDone->load(); }, 5s)) {
        // The worker may be blocked for good: leave it rather than hang on join().
        worker.detach();
        FAIL() << "the worker's task never ran on the main loop";
    }
    worker.join();
    EXPECT_TRUE(*ranOnMain);
}

TEST_F(RunLoopTest, PerformOnMainUnlessStoppedRunsTheTaskWhenTheMainLoopRuns)
{
    auto ranOnMain = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread worker([ranOnMain, result] {
        // A default stop_token can never be stopped, so the call returns only after the main loop
        // has run the task, and then returns true.
        const bool ran = performOnMainUnlessStopped([ranOnMain] { *ranOnMain = RunLoop::isMainThread(); }, std::stop_token());
        *result = ran ? 1 : 0;
    });
    if (!loop->runUntil([&] { return result->load() >= 0; }, 5s)) {
        worker.detach();
        FAIL() << "the worker never returned";
    }
    worker.join();
    EXPECT_EQ(result->load(), 1);
    EXPECT_TRUE(*ranOnMain);
}

TEST_F(RunLoopTest, PerformOnMainUnlessStoppedGivesUpAtAStopAndTheTaskNeverRuns)
{
    std::stop_source stop;
    auto ran = std::make_shared<std::atomic<bool>>(false);
    auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread worker([ran, result, token = stop.get_token()] {
        *result = performOnMainUnlessStopped([ran] { *ran = true; }, token) ? 1 : 0;
    });
    // The worker is blocked on a posted task the loop has not run. The stop makes it return false,
    // and running the loop afterwards must not run the dropped task.
    ASSERT_TRUE(kinora::testing::waitUntil([&] { return loop->hasPendingTasks(); }));
    stop.request_stop();
    const bool returned = kinora::testing::waitUntil([&] { return result->load() >= 0; });
    if (!returned) {
        worker.detach();
        FAIL() << "the worker did not return at the stop";
    }
    worker.join();
    EXPECT_EQ(result->load(), 0);
    loop->runUntilIdle();
    EXPECT_FALSE(*ran);
}

TEST_F(RunLoopTest, PerformOnMainUnlessStoppedDoesNotWaitForATaskThatStopsItsWaiter)
{
    // The task plays an owner destroyed in its own delegate callback: it stops the worker
    // and waits for it to return, as a destructor joining the worker would.
    auto stop = std::make_shared<std::stop_source>();
    auto result = std::make_shared<std::atomic<int>>(-1);
    auto returnedDuringTheTask = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([stop, result, returnedDuringTheTask] {
        const bool ran = performOnMainUnlessStopped(
            [stop, result, returnedDuringTheTask] {
                // The task stops its own waiter and then waits for the worker to set result. The
                // worker must return as soon as the stop is requested, or this wait runs out.
                stop->request_stop();
                *returnedDuringTheTask = kinora::testing::waitUntil([&] { return result->load() >= 0; }, 5s);
            },
            stop->get_token());
        *result = ran ? 1 : 0;
    });
    if (!loop->runUntil([&] { return result->load() >= 0; }, 10s)) {
        worker.detach();
        FAIL() << "the worker never returned";
    }
    worker.join();
    EXPECT_TRUE(*returnedDuringTheTask);
    EXPECT_EQ(result->load(), 1);
}

TEST_F(RunLoopTest, PerformOnMainFromMainWithWaitRunsInline)
{
    bool ran = false;
    // On the main thread, Wait::Yes runs the task inline. Wait::No only posts, so ran stays true
    // until runUntilIdle runs the second task.
    RunLoop::performOnMain([&] { ran = true; }, Wait::Yes);
    EXPECT_TRUE(ran);
    RunLoop::performOnMain([&] { ran = false; }, Wait::No);
    EXPECT_TRUE(ran);
    loop->runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST(RunLoopRealClock, RunReturnsAfterStopAndFiresRealTimers)
{
    // A default-constructed loop uses real time; run() returns once the timer calls stop() after
    // about 10ms.
    RunLoop loop;
    bool fired = false;
    loop.scheduleTimer(10ms, [&] {
        fired = true;
        loop.stop();
    });
    loop.run();
    EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, PostingFromAnyThreadCallsTheWakeUpHandlerAtOnce)
{
    std::atomic<int> wakeUps { 0 };
    // The handler is called once before a post from another thread returns, and once when a timer
    // is scheduled, but not while work runs. An empty handler turns it off.
    loop->setWakeUpHandler([&] { ++wakeUps; });
    std::thread worker([&] { loop->post([] {}); });
    worker.join();
    EXPECT_EQ(wakeUps.load(), 1) << "the poster woke the loop before returning";
    loop->scheduleTimer(5s, [] {});
    EXPECT_EQ(wakeUps.load(), 2) << "a new timer may be due before the one the loop sleeps for";
    loop->runUntilIdle();
    EXPECT_EQ(wakeUps.load(), 2) << "running work does not wake";
    loop->setWakeUpHandler({});
    loop->post([] {});
    EXPECT_EQ(wakeUps.load(), 2);
}

TEST_F(RunLoopTest, AWakeUpHandlerMayPostWithoutDeadlock)
{
    int nested = 0;
    // The handler posts once from inside itself. The inner post calls it again, so nested reaches
    // 2, and runUntilIdle returns 2, one for each posted task.
    loop->setWakeUpHandler([&] {
        if (nested++ == 0)
            loop->post([] {});
    });
    loop->post([] {});
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(loop->runUntilIdle(), 2);
}
