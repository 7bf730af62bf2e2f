#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace platform {

// Owns the threads of one-off background jobs (a request and its parse) and ends them
// with itself: the destructor requests a stop and joins every thread, so no job outlives
// its owner or the process. A job receives a stop token and must return soon after a stop
// is requested (pass it to the transfer's abort check, wait on it rather than without end).
// An exception that leaves a job is caught on its thread and logged with the owner's name.
//
// start() and requestStop() may be called from any thread; the destructor from any thread
// but the owner's own workers. For work that waits its turn behind a width, use an
// OperationQueue instead.
class WorkerThreads {
public:
    using Job = std::function<void(std::stop_token)>;

    explicit WorkerThreads(std::string name);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs the job on a new thread and returns at once. After requestStop() the job still
    // runs, with a token that is already stopped.
    void start(Job);
    // Asks every job, running or started later, to stop; does not wait.
    void requestStop();
    // Jobs started and not yet returned.
    std::size_t runningCount() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    // Joins the threads whose job has returned.
    void reapLocked();

    const std::string m_name;
    std::stop_source m_stop;
    mutable std::mutex m_mutex;
    std::list<Worker> m_workers; // guarded by m_mutex
};

} // namespace platform
