/*
 * Runs each job on its own thread with a shared stop token and keeps the threads in a list guarded
 * by m_mutex. Each Worker pairs a thread with a finished flag that the thread sets last. start()
 * joins flagged threads before adding a new one, and the destructor stops and joins the rest.
 */
#include "platform/foundation/WorkerThreads.h"

#include "platform/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <exception>

namespace platform {

WorkerThreads::WorkerThreads(std::string name)
    : m_name(std::move(name))
{
}

WorkerThreads::~WorkerThreads()
{
    // The stop is requested before joining, so each job sees its token stopped. The threads are
    // joined after m_mutex is released, so a running job can still take it.
    m_stop.request_stop();
    std::list<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        workers = std::move(m_workers);
    }
    for (auto& worker : workers)
        worker.thread.join();
}

void WorkerThreads::start(Job job)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    // Joining here keeps the list from growing with every job that has already returned.
    reapLocked();
    // The thread reads the name through the owner, which joins it before the name goes.
    m_workers.push_back({ std::thread([this, job = std::move(job), token = m_stop.get_token(), finished]() mutable {
        try {
            job(token);
        } catch (const std::exception& exception) {
            logLine(m_name + ": a background job ended with an exception: " + exception.what());
        } catch (...) {
            logLine(m_name + ": a background job ended with an exception");
        }
        // The job's captures go before the thread counts as finished.
        job = nullptr;
        finished->store(true);
    }),
        finished });
}

void WorkerThreads::requestStop()
{
    m_stop.request_stop();
}

std::size_t WorkerThreads::runningCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(m_workers.begin(), m_workers.end(), [](const Worker& worker) { return !worker.finished->load(); }));
}

void WorkerThreads::reapLocked()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platform
