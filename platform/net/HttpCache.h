#pragma once

#include "platform/foundation/Result.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::net {

class HttpSession;

// An HTTP cache on disk for GET requests, as a browser keeps one: a fresh answer
// (Cache-Control max-age, Expires, or a tenth of its age since Last-Modified) is served
// without a request; a stale one with an ETag or Last-Modified is asked for again with
// If-None-Match / If-Modified-Since, and "304 Not Modified" renews it. Answers marked
// "no-store", answers other than 200 and those of ranged or authorized requests are not
// kept.
//
// One file per address in the directory, written to a temporary name and renamed into
// place, so several processes (the window and `kinora` in a terminal) share the directory
// safely: a reader sees a whole old entry or a whole new one. A file's modification time
// is its last use; past the size limit the least recently used files go first.
//
// perform() may be called from any thread.
class HttpCache {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    struct Options {
        std::filesystem::path directory;
        std::uint64_t maxBytes { 64ull * 1024 * 1024 };
        // The time freshness is judged by; the system clock unless a test sets one.
        Clock now;
    };

    explicit HttpCache(Options);
    HttpCache(const HttpCache&) = delete;
    HttpCache& operator=(const HttpCache&) = delete;

    // The cache in the current caches directory (Directories::current()), made on first
    // use and made again when the directory changes.
    static std::shared_ptr<HttpCache> shared();

    // The request through the cache on this session. Requests other than a plain GET go to
    // the network untouched. A failed revalidation (no network) serves the stale copy.
    Result<HttpResponse> perform(HttpSession&, const HttpRequest&, const std::function<bool()>& shouldAbort = {});

    const std::filesystem::path& directory() const { return m_options.directory; }
    // Bytes the entries take, as last counted.
    std::uint64_t approximateSize() const { return m_size.load(); }
    // Removes least recently used entries until the entries take at most targetBytes.
    void evictDownTo(std::uint64_t targetBytes);

private:
    struct Entry {
        std::string url;
        std::string etag;
        std::string lastModified;
        std::int64_t expires { 0 }; // seconds since 1970; fresh while now < expires
        std::string contentType;
        std::string body;
    };

    std::filesystem::path pathOf(const std::string& url) const;
    std::optional<Entry> load(const std::string& url) const;
    void store(const Entry&);
    void touch(const std::string& url) const;
    std::int64_t nowSeconds() const;
    // When an answer given now stops being fresh, or none when it must not be kept.
    std::optional<std::int64_t> expiryOf(const HttpResponseHead&) const;
    void countExistingEntries();

    const Options m_options;
    std::atomic<std::uint64_t> m_size { 0 };
    std::once_flag m_counted;
    std::mutex m_evictionMutex;
};

} // namespace platform::net
