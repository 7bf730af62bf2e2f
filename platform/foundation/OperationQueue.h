#pragma once

#include "platform/foundation/Operation.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// Runs operations on worker threads, at most maxConcurrentOperationCount at once, in
// the order they were added. A width of 0 starts nothing (operations wait); a negative
// width means no limit. Any thread may add or cancel; destroying the queue cancels what
// has not started and waits for the running operations to return.
class OperationQueue {
public:
    static constexpr int kUnlimited = -1;

    explicit OperationQueue(int maxConcurrentOperationCount = kUnlimited);

    // The process-wide concurrent queue for short-lived background work. It is never
    // destroyed, so work still running at exit is not waited for.
    static OperationQueue& globalQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void setMaxConcurrentOperationCount(int);
    int maxConcurrentOperationCount() const;

    void addOperation(std::shared_ptr<Operation>);
    void addOperation(std::function<void()>);

    // Operations not yet finished, waiting and running, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

private:
    void startReadyLocked();
    void reapFinishedThreadsLocked();
    void workerDone(const std::shared_ptr<Operation>&);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_width;
    std::deque<std::shared_ptr<Operation>> m_waiting; // guarded by m_mutex
    std::vector<std::shared_ptr<Operation>> m_running; // guarded by m_mutex
    std::list<std::thread> m_threads; // guarded by m_mutex
    std::vector<std::thread::id> m_finishedThreads; // guarded by m_mutex
};

} // namespace platform
