/*
 * Runs queued requests on worker threads and posts each outcome to the main run loop. fetch()
 * wraps a request in a Job, and enqueue() files it in m_queue by due time. Each worker in work()
 * takes the earliest due job, lists it as running and performs it on its thread's HttpSession with
 * the lock released. It then requeues the job after the retry delay or hands it to deliver().
 * m_mutex guards the queue state and m_changed announces changes, while m_stoppingFlag lets
 * transfers stop without the lock; completions that will not run are destroyed on the main thread
 * through release().
 */
#include "platform/net/HttpFetcher.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpSession.h"

#include <algorithm>

namespace platform::net {

HttpFetcher::HttpFetcher()
    : HttpFetcher(Options {})
{
}

HttpFetcher::HttpFetcher(Options options)
    : m_options(options)
    , m_retry(options.retry)
{
    // A worker count below 1 still starts one worker.
    const int workers = std::max(1, m_options.workers);
    m_workers.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

HttpFetcher::~HttpFetcher()
{
    // Setting both stop flags and cancelling under the lock ends every worker's loop, whether it
    // is waiting or transferring. The queue is swapped out so its jobs outlive the join and are
    // destroyed only after the workers are gone.
    std::multimap<TimePoint, Job> abandoned;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_stoppingFlag = true;
        for (auto& [due, job] : m_queue)
            job.fetch->cancel();
        for (auto& fetch : m_running)
            fetch->cancel();
        abandoned.swap(m_queue);
    }
    m_changed.notify_all();
    for (auto& worker : m_workers)
        worker.join();
    // The abandoned completions die here, on the thread that destroys the fetcher.
}

HttpFetcher& HttpFetcher::shared()
{
    // Never destroyed: completions may still be posted while the process exits.
    // A screen may ask for a few feeds at once (a channel's profile, uploads, playlists).
    static HttpFetcher* const fetcher = new HttpFetcher(Options { 4, RetryPolicy {} });
    return *fetcher;
}

std::shared_ptr<HttpFetch> HttpFetcher::fetch(HttpRequest request, Completion completion)
{
    Job job;
    job.fetch = std::make_shared<HttpFetch>();
    job.request = std::move(request);
    job.completion = std::move(completion);
    auto fetch = job.fetch;
    enqueue(std::move(job), std::chrono::steady_clock::now());
    return fetch;
}

std::shared_ptr<HttpFetch> HttpFetcher::fetch(HttpRequest request, std::weak_ptr<const void> owner, Completion completion)
{
    Job job;
    job.fetch = std::make_shared<HttpFetch>();
    job.request = std::move(request);
    job.completion = std::move(completion);
    job.owner = std::move(owner);
    job.hasOwner = true;
    auto fetch = job.fetch;
    enqueue(std::move(job), std::chrono::steady_clock::now());
    return fetch;
}

void HttpFetcher::enqueue(Job job, TimePoint due)
{
    {
        std::lock_guard lock(m_mutex);
        // Only a new job has attempt 0 and takes the current policy; retries are requeued in
        // work() and keep the policy they started with, even after setRetryPolicy().
        if (job.attempt == 0)
            job.retry = m_retry;
        if (m_stopping) {
            job.fetch->cancel();
            return; // the completion dies with the job, on this thread
        }
        m_queue.emplace(due, std::move(job));
    }
    m_changed.notify_one();
}

void HttpFetcher::cancelAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& [due, job] : m_queue)
        job.fetch->cancel();
    for (auto& fetch : m_running)
        fetch->cancel();
}

RetryPolicy HttpFetcher::retryPolicy() const
{
    std::lock_guard lock(m_mutex);
    return m_retry;
}

void HttpFetcher::setRetryPolicy(RetryPolicy policy)
{
    std::lock_guard lock(m_mutex);
    m_retry = policy;
}

std::size_t HttpFetcher::activeCountForTesting() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size() + m_running.size();
}

void HttpFetcher::work()
{
    HttpSession& session = HttpSession::forCurrentThread();
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stopping)
            return;
        if (m_queue.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto first = m_queue.begin();
        // A cancelled job at the front is taken at once, before its due time, so its completion is
        // released without waiting out a retry delay.
        if (!first->second.fetch->isCancelled() && first->first > std::chrono::steady_clock::now()) {
            // A copy: while this worker waits, another may take the job and free its node,
            // and wait_until reads the time again when it wakes.
            const TimePoint due = first->first;
            m_changed.wait_until(lock, due);
            continue;
        }
        Job job = std::move(first->second);
        m_queue.erase(first);
        if (job.fetch->isCancelled()) {
            lock.unlock();
            release(std::move(job));
            lock.lock();
            continue;
        }
        // Listing the fetch in m_running lets cancelAll() and the destructor cancel it during the
        // transfer.
        m_running.push_back(job.fetch);
        lock.unlock();

        ++job.attempt;
        job.fetch->m_attempts = job.attempt;
        const auto fetch = job.fetch;
        const std::function<bool()> shouldAbort = [this, fetch] { return fetch->isCancelled() || m_stoppingFlag; };
        Result<HttpResponse> result = session.perform(job.request, shouldAbort);

        // attempt already counts the try just made, so the policy sees 1 after the first try, and
        // the delay is asked for the next attempt number.
        const bool again = !fetch->isCancelled() && !m_stoppingFlag && job.retry.shouldRetry(job.request, result, job.attempt);
        const auto delay = again ? job.retry.delayAfter(result, job.attempt + 1) : RetryPolicy::Duration(0);

        lock.lock();
        std::erase(m_running, fetch);
        // A retry goes back into the queue under the lock and the worker moves on, so no thread
        // sleeps through the delay.
        if (again && !m_stopping) {
            m_queue.emplace(std::chrono::steady_clock::now() + delay, std::move(job));
            continue;
        }
        lock.unlock();
        deliver(std::move(job), std::move(result));
        lock.lock();
    }
}

void HttpFetcher::deliver(Job job, Result<HttpResponse> result)
{
    // When the fetch was cancelled or the fetcher is stopping, the result is dropped and only the
    // completion is released.
    if (job.fetch->isCancelled() || m_stoppingFlag) {
        release(std::move(job));
        return;
    }
    // Statuses of 400 and above become an httpStatusError() only here, after any retries, so the
    // completion gets an error instead of the response.
    if (result.ok() && result->status >= 400)
        result = httpStatusError(*result);
    RunLoop::performOnMain([job = std::move(job), result = std::move(result)]() mutable {
        // Checked again on the main thread: a cancel() made there before this block runs keeps the
        // completion from running, and so does an expired owner.
        if (job.fetch->isCancelled())
            return;
        if (job.hasOwner && job.owner.expired())
            return;
        job.completion(std::move(result));
    });
}

// A job without a completion has nothing to post.
void HttpFetcher::release(Job job)
{
    if (!job.completion)
        return;
    // What the completion captured may belong to the main thread; let it go there.
    RunLoop::performOnMain([completion = std::move(job.completion)] { (void)completion; });
}

} // namespace platform::net
