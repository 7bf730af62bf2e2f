#include "platform/foundation/OperationQueue.h"
#include "tests/support/Wait.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using namespace platform;

namespace {

// Lets a test hold operations inside main() and release them at will.
class Gate {
public:
    static constexpr std::chrono::seconds kLimit { 20 };

    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // The waits have a limit so that a fault fails the test instead of hanging it.
    void passThrough()
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait_for(lock, kLimit, [this] { return m_open; });
        --m_waiting;
    }
    bool waitForWaiting(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kLimit, [&] { return m_waiting >= count; });
    }
    int waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
    int m_waiting { 0 };
};

} // namespace

TEST(OperationQueue, RunsAtMostWidthAtOnceInOrder)
{
    OperationQueue queue(2);
    Gate gate;
    std::atomic<int> running { 0 }, peak { 0 };
    std::mutex orderMutex;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        queue.addOperation([&, i] {
            {
                std::lock_guard lock(orderMutex);
                order.push_back(i);
            }
            peak = std::max(peak.load(), ++running);
            gate.passThrough();
            --running;
        });
    }
    ASSERT_TRUE(gate.waitForWaiting(2));
    EXPECT_EQ(gate.waiting(), 2);
    EXPECT_EQ(queue.operationCount(), 5u);
    gate.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(peak.load(), 2);
    EXPECT_EQ(queue.operationCount(), 0u);
    // The first two added are the two that started first (their threads may log in either order).
    EXPECT_EQ(std::min(order[0], order[1]), 0);
    EXPECT_EQ(std::max(order[0], order[1]), 1);
}

TEST(OperationQueue, WidthZeroStartsNothingUntilRaised)
{
    OperationQueue queue(0);
    std::atomic<int> ran { 0 };
    queue.addOperation([&] { ++ran; });
    queue.addOperation([&] { ++ran; });
    EXPECT_EQ(queue.operations().size(), 2u);
    EXPECT_FALSE(queue.operations().front()->isExecuting());
    queue.setMaxConcurrentOperationCount(1);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 2);
}

TEST(OperationQueue, CancelledOperationsSkipMainButComplete)
{
    OperationQueue queue(0);
    std::atomic<bool> ran { false };
    std::atomic<int> completions { 0 };
    auto operation = std::make_shared<BlockOperation>([&] { ran = true; });
    operation->setCompletionBlock([&] { ++completions; });
    queue.addOperation(operation);
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_FALSE(ran);
    EXPECT_EQ(completions.load(), 1);
    EXPECT_TRUE(operation->isFinished());
    EXPECT_TRUE(operation->isCancelled());
}

TEST(OperationQueue, DestructionWaitsForRunningAndDropsWaiting)
{
    std::atomic<bool> firstFinished { false }, secondRan { false };
    Gate gate;
    auto second = std::make_shared<BlockOperation>([&] { secondRan = true; });
    std::thread opener;
    {
        OperationQueue queue(1);
        queue.addOperation([&] {
            gate.passThrough();
            firstFinished = true;
        });
        queue.addOperation(second);
        ASSERT_TRUE(gate.waitForWaiting(1));
        // The first operation is held until the destructor has dropped the waiting one, so
        // the second cannot start in between; the limit only keeps a fault from hanging.
        opener = std::thread([&] {
            kinora::testing::waitUntil([&] { return second->isCancelled(); });
            gate.open();
        });
    }
    opener.join();
    EXPECT_TRUE(firstFinished);
    EXPECT_TRUE(second->isCancelled());
    EXPECT_FALSE(secondRan);
}
