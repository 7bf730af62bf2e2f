/*
 * Runs each operation on a thread of its own, started as soon as the width allows.
 * startReadyLocked moves operations from the waiting deque to the running list and spawns their
 * threads. Each thread runs runOnWorker and then workerDone, which removes its operation, records
 * its thread id, starts whatever is now ready and wakes waiters. Finished threads are joined later
 * by whichever thread next reaps under the lock, because a worker cannot join itself. All lists
 * are touched only under m_mutex, and m_changed is notified after each change to the running set.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>

namespace platform {

void Operation::runOnWorker()
{
    m_executing = true;
    // A cancelled operation skips main() but still runs its completion block and still ends up
    // finished.
    if (!m_cancelled)
        main();
    if (m_completion)
        m_completion();
    m_executing = false;
    m_finished = true;
}

OperationQueue& OperationQueue::globalQueue()
{
    // Allocated and never deleted, so its destructor, which would cancel, wait and join, never
    // runs at exit.
    static OperationQueue* const queue = new OperationQueue(kUnlimited);
    return *queue;
}

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : m_width(maxConcurrentOperationCount)
{
}

OperationQueue::~OperationQueue()
{
    std::unique_lock lock(m_mutex);
    // Waiting operations are dropped without ever reaching a worker, so their completion blocks
    // never run.
    for (auto& operation : m_waiting)
        operation->cancel();
    m_waiting.clear();
    for (auto& operation : m_running)
        operation->cancel();
    // The wait releases the lock so workers can reach workerDone; their startReadyLocked calls
    // find m_waiting empty and start nothing.
    m_changed.wait(lock, [this] { return m_running.empty(); });
    // Every remaining thread, reaped or not, is moved out and joined only after the lock is
    // released.
    auto threads = std::move(m_threads);
    lock.unlock();
    for (auto& thread : threads)
        thread.join();
}

void OperationQueue::setMaxConcurrentOperationCount(int width)
{
    std::lock_guard lock(m_mutex);
    m_width = width;
    // Raising the width starts waiting operations at once; lowering it stops none of those already
    // running.
    startReadyLocked();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_width;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation)
{
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(std::move(operation));
    startReadyLocked();
}

void OperationQueue::addOperation(std::function<void()> block)
{
    addOperation(std::make_shared<BlockOperation>(std::move(block)));
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const
{
    std::lock_guard lock(m_mutex);
    // m_running keeps start order, and starts follow add order, so running followed by waiting
    // gives the order in which operations were added.
    std::vector<std::shared_ptr<Operation>> all(m_running.begin(), m_running.end());
    all.insert(all.end(), m_waiting.begin(), m_waiting.end());
    return all;
}

std::size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_running.size() + m_waiting.size();
}

void OperationQueue::cancelAllOperations()
{
    std::lock_guard lock(m_mutex);
    for (auto& operation : m_running)
        operation->cancel();
    for (auto& operation : m_waiting)
        operation->cancel();
    // Cancelled waiting operations still "finish" through a worker, so completion
    // blocks run and waiters wake, as the platform's queue does.
    const int savedWidth = m_width;
    // With the width lifted for one pass, every waiting operation gets a thread, e.g. width 1 with
    // 3 waiting starts all 3, each skipping main(); the old width is restored before the lock is
    // released.
    m_width = kUnlimited;
    startReadyLocked();
    m_width = savedWidth;
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_mutex);
    // With a width of 0 and operations waiting, this wait lasts until the width is raised.
    m_changed.wait(lock, [this] { return m_running.empty() && m_waiting.empty(); });
    // Joins the workers that already recorded themselves in workerDone.
    reapFinishedThreadsLocked();
}

void OperationQueue::startReadyLocked()
{
    reapFinishedThreadsLocked();
    // A negative width never limits, e.g. width 2 with 1 running and 3 waiting starts one more,
    // leaving 2 waiting.
    while (!m_waiting.empty() && (m_width < 0 || static_cast<int>(m_running.size()) < m_width)) {
        auto operation = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_running.push_back(operation);
        // The queue outlives its workers: the destructor waits for m_running to empty
        // and joins every thread, so capturing this is safe.
        m_threads.emplace_back([this, operation] {
            operation->runOnWorker();
            workerDone(operation);
        });
    }
}

void OperationQueue::workerDone(const std::shared_ptr<Operation>& operation)
{
    std::lock_guard lock(m_mutex);
    std::erase(m_running, operation);
    // Recorded under the lock so a later pass can join this thread; the reap inside the next call
    // skips it because it is the caller's own thread.
    m_finishedThreads.push_back(std::this_thread::get_id());
    startReadyLocked();
    // Wakes the destructor and waitUntilAllOperationsAreFinished so they recheck their conditions.
    m_changed.notify_all();
}

void OperationQueue::reapFinishedThreadsLocked()
{
    // Join threads whose operation has returned; a thread cannot join itself, so the
    // caller's own thread is left for a later pass.
    const auto self = std::this_thread::get_id();
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        const auto id = it->get_id();
        auto finished = std::find(m_finishedThreads.begin(), m_finishedThreads.end(), id);
        if (finished != m_finishedThreads.end() && id != self) {
            it->join();
            m_finishedThreads.erase(finished);
            it = m_threads.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
