#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpFetch.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/RetryPolicy.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::net {

// Runs requests on a small pool of worker threads and delivers each outcome on the main
// run loop (RunLoop::main()). Transient failures are retried by the retry policy, after
// its delays, without holding a worker while waiting. Each worker keeps its connections
// open between requests.
//
// The completion receives the response for statuses below 400 (304 included), an
// httpStatusError() for 400 and above (after retries for 429 and 5xx) and a transport
// error when no answer came. It runs on the main thread, and not at all when the fetch
// was cancelled there first or the owner given to fetch() has gone. A completion that is
// not run is still destroyed on the main thread, so it may hold main-thread objects.
//
// fetch() may be called from any thread. Destroying the fetcher cancels everything it
// holds and waits for its workers (each transfer stops at its next progress check).
class HttpFetcher {
public:
    using Completion = std::function<void(Result<HttpResponse>)>;

    struct Options {
        int workers { 2 };
        RetryPolicy retry;
    };

    HttpFetcher();
    explicit HttpFetcher(Options);
    ~HttpFetcher();
    HttpFetcher(const HttpFetcher&) = delete;
    HttpFetcher& operator=(const HttpFetcher&) = delete;

    // The process-wide fetcher: four workers, the default retry policy. It lives until the
    // process ends.
    static HttpFetcher& shared();

    std::shared_ptr<HttpFetch> fetch(HttpRequest, Completion);
    // As above; the completion is dropped when owner has expired by the time it is due.
    std::shared_ptr<HttpFetch> fetch(HttpRequest, std::weak_ptr<const void> owner, Completion);

    // Cancels every fetch not yet delivered.
    void cancelAll();

    RetryPolicy retryPolicy() const;
    // Applies to fetches started afterwards.
    void setRetryPolicy(RetryPolicy);

    // Fetches waiting or running on the workers (not those whose completion is posted).
    std::size_t activeCountForTesting() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Job {
        std::shared_ptr<HttpFetch> fetch;
        HttpRequest request;
        Completion completion;
        std::weak_ptr<const void> owner;
        bool hasOwner { false };
        RetryPolicy retry;
        int attempt { 0 };
    };

    void work();
    void enqueue(Job, TimePoint due);
    void deliver(Job, Result<HttpResponse>);
    static void release(Job);

    const Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    RetryPolicy m_retry; // guarded by m_mutex
    std::multimap<TimePoint, Job> m_queue; // guarded by m_mutex; due order, FIFO among equals
    std::vector<std::shared_ptr<HttpFetch>> m_running; // guarded by m_mutex
    bool m_stopping { false }; // guarded by m_mutex
    std::atomic<bool> m_stoppingFlag { false }; // read by transfers without the lock
    std::vector<std::thread> m_workers;
};

} // namespace platform::net
