#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <chrono>

namespace platform::net {

// When and how soon a failed request is sent again: transient failures only (no
// connection, a lost connection, a time-out, 5xx, 429), with exponentially growing,
// bounded delays. Tests inject zero delays.
struct RetryPolicy {
    using Duration = std::chrono::milliseconds;

    // Attempts in all, the first included; 1 means no retry.
    int maxAttempts { 3 };
    Duration initialDelay { 1000 };
    double multiplier { 2.0 };
    Duration maxDelay { 10000 };

    static RetryPolicy none() { return RetryPolicy { 1, Duration(0), 1.0, Duration(0) }; }
    static RetryPolicy immediate(int attempts) { return RetryPolicy { attempts, Duration(0), 1.0, Duration(0) }; }

    // The delay before attempt number `attempt` (2 for the first retry), never above
    // maxDelay.
    Duration delayBefore(int attempt) const;

    // Whether an attempt that ended so (`attempt` counting from 1) is followed by another.
    // A failure status arrives as a response with that status.
    bool shouldRetry(const HttpRequest&, const Result<HttpResponse>&, int attempt) const;

    // The delay the server asked for with Retry-After (seconds), bounded by maxDelay;
    // otherwise delayBefore(attempt).
    Duration delayAfter(const Result<HttpResponse>&, int nextAttempt) const;

    static bool isTransientStatus(long status) { return status == 429 || (status >= 500 && status <= 599); }
};

} // namespace platform::net
