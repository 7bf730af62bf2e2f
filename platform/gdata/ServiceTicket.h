#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace platform::net {
class HttpFetch;
}

namespace platform::gdata {

// One request of a GDataService. cancel() on the main thread guarantees its completion is
// never called, and stops the transfer if it is running.
class ServiceTicket {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

private:
    friend class GDataService;
    void setFetch(std::shared_ptr<net::HttpFetch>);

    std::atomic<bool> m_cancelled { false };
    std::mutex m_mutex;
    std::shared_ptr<net::HttpFetch> m_fetch; // guarded by m_mutex
};

} // namespace platform::gdata
