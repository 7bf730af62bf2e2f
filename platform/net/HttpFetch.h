#pragma once

#include <atomic>

namespace platform::net {

// A request handed to an HttpFetcher. cancel() ends the transfer promptly and, when
// called on the main thread, guarantees the completion is never run. Any thread may call
// it.
class HttpFetch {
public:
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // Attempts made so far (retries included).
    int attempts() const { return m_attempts; }

private:
    friend class HttpFetcher;
    std::atomic<bool> m_cancelled { false };
    std::atomic<int> m_attempts { 0 };
};

} // namespace platform::net
