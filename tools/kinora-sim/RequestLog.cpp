/*
 * Keeps a bounded, mutex-guarded deque of recorded requests: add trims the body and drops the
 * oldest entries, and entries returns a copy taken under the lock.
 */
#include "tools/kinora-sim/RequestLog.h"

#include <strings.h>

namespace sim {

std::string RecordedRequest::header(std::string_view name) const
{
    // The lengths are compared first, so strncasecmp reads no more than either name holds; "host"
    // matches "Host" but not "Hostname".
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

void RequestLog::add(RecordedRequest request)
{
    if (request.body.size() > kMaxBodyBytes)
        request.body.resize(kMaxBodyBytes);
    std::lock_guard lock(m_mutex);
    m_entries.push_back(std::move(request));
    // Past 2000 entries the oldest go first; each add pushes one, so it removes at most one.
    while (m_entries.size() > kMaxEntries)
        m_entries.pop_front();
}

std::vector<RecordedRequest> RequestLog::entries() const
{
    std::lock_guard lock(m_mutex);
    return { m_entries.begin(), m_entries.end() };
}

void RequestLog::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace sim
