/*
 * A least-recently-used cache. m_items keeps entries most recent first, and m_index maps each
 * address to its list node, so lookup, store and remove need no scan. m_bytes is the sum of the
 * kept bodies.
 */
#include "platform/gdata/detail/ResponseCache.h"

namespace platform::gdata::detail {

std::optional<ResponseCache::Response> ResponseCache::lookup(const std::string& url)
{
    const auto found = m_index.find(url);
    if (found == m_index.end())
        return std::nullopt;
    // splice moves the node to the front without invalidating the iterator stored in m_index.
    m_items.splice(m_items.begin(), m_items, found->second);
    return found->second->response;
}

void ResponseCache::store(const std::string& url, std::string etag, std::string body)
{
    // Removing first keeps m_bytes right when an address is stored again.
    remove(url);
    // A response larger than the whole cache would only push everything else out.
    if (body.size() > m_maxBytes)
        return;
    m_bytes += body.size();
    m_items.push_front(Item { url, Response { std::move(etag), std::move(body) } });
    m_index[url] = m_items.begin();
    evict();
}

void ResponseCache::remove(const std::string& url)
{
    const auto found = m_index.find(url);
    if (found == m_index.end())
        return;
    m_bytes -= found->second->response.body.size();
    m_items.erase(found->second);
    m_index.erase(found);
}

void ResponseCache::clear()
{
    m_items.clear();
    m_index.clear();
    m_bytes = 0;
}

void ResponseCache::evict()
{
    // Drops from the back, the least recently used, until both the entry and the byte limits hold.
    while (!m_items.empty() && (m_index.size() > m_maxEntries || m_bytes > m_maxBytes)) {
        m_bytes -= m_items.back().response.body.size();
        m_index.erase(m_items.back().url);
        m_items.pop_back();
    }
}

} // namespace platform::gdata::detail
