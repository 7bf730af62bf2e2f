/*
 * Decides whether a finished attempt is sent again and how long to wait first. shouldRetry accepts
 * only transient statuses and connection-level transport errors, and holds a POST back wherever
 * the server may have acted on it. delayAfter prefers a numeric Retry-After header and otherwise
 * uses delayBefore's exponential schedule.
 */
#include "platform/net/RetryPolicy.h"

#include "platform/net/HttpError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform::net {

RetryPolicy::Duration RetryPolicy::delayBefore(int attempt) const
{
    if (attempt <= 1)
        return Duration(0);
    // Attempt 2 waits initialDelay. With the defaults (1000 ms, ×2), attempt 3 waits 2000 ms and
    // attempt 5 waits 8000 ms.
    const double scaled = static_cast<double>(initialDelay.count()) * std::pow(multiplier, attempt - 2);
    // Checking the double before the cast keeps a huge or infinite product from overflowing
    // Duration.
    if (!std::isfinite(scaled) || scaled >= static_cast<double>(maxDelay.count()))
        return maxDelay;
    return std::max(Duration(0), Duration(static_cast<Duration::rep>(scaled)));
}

bool RetryPolicy::shouldRetry(const HttpRequest& request, const Result<HttpResponse>& result, int attempt) const
{
    if (attempt >= maxAttempts || request.retry == RetryMode::Never)
        return false;
    const bool idempotent = request.isIdempotent();
    if (result.ok()) {
        const long status = result->status;
        if (!isTransientStatus(status))
            return false;
        // A POST that met 500 may have been acted on; 429 and 503 say it was not.
        return idempotent || status == 429 || status == 503;
    }
    const Error& error = result.error();
    if (!isTransportError(error))
        return false;
    switch (error.code()) {
    case kTransportCannotConnect:
    case kTransportCannotFindHost:
        return true;
    case kTransportConnectionLost:
    case kTransportTimedOut:
        // These can strike after the server received the request, so only idempotent methods
        // repeat.
        return idempotent;
    default:
        return false;
    }
}

RetryPolicy::Duration RetryPolicy::delayAfter(const Result<HttpResponse>& result, int nextAttempt) const
{
    if (result.ok()) {
        const std::string retryAfter = result->headers.value("Retry-After");
        long seconds = -1;
        // Only a whole non-negative integer counts; an HTTP-date or trailing text falls back to
        // the computed delay.
        const auto [end, error] = std::from_chars(retryAfter.data(), retryAfter.data() + retryAfter.size(), seconds);
        if (error == std::errc() && end == retryAfter.data() + retryAfter.size() && seconds >= 0)
            return std::min(maxDelay, Duration(std::min<long>(seconds, 3600) * 1000));
    }
    return delayBefore(nextAttempt);
}

} // namespace platform::net
