/*
 * Cancels one request whether or not its fetch exists yet: the flag and the fetch meet under the
 * mutex, so a cancel that comes before setFetch still stops the fetch when it arrives.
 */
#include "platform/gdata/ServiceTicket.h"

#include "platform/net/HttpFetch.h"

namespace platform::gdata {

void ServiceTicket::cancel()
{
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    if (m_fetch)
        m_fetch->cancel();
}

void ServiceTicket::setFetch(std::shared_ptr<net::HttpFetch> fetch)
{
    std::lock_guard lock(m_mutex);
    m_fetch = std::move(fetch);
    if (m_cancelled && m_fetch)
        m_fetch->cancel();
}

} // namespace platform::gdata
