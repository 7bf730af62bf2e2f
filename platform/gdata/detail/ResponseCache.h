#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform::gdata::detail {

// Responses kept by address with their entity tags, least recently used dropped first
// beyond a number of entries or bytes. Used on the main thread only.
class ResponseCache {
public:
    struct Response {
        std::string etag;
        std::string body;
    };

    explicit ResponseCache(std::size_t maxEntries = 100, std::size_t maxBytes = 16 * 1024 * 1024)
        : m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

    // The kept response, marking it recently used.
    std::optional<Response> lookup(const std::string& url);
    void store(const std::string& url, std::string etag, std::string body);
    void remove(const std::string& url);
    void clear();
    std::size_t size() const { return m_index.size(); }

private:
    struct Item {
        std::string url;
        Response response;
    };
    void evict();

    const std::size_t m_maxEntries;
    const std::size_t m_maxBytes;
    std::size_t m_bytes { 0 };
    std::list<Item> m_items; // most recently used first
    std::unordered_map<std::string, std::list<Item>::iterator> m_index;
};

} // namespace platform::gdata::detail
