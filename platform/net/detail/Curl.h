#pragma once

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace platform::net::detail {

// libcurl's global set-up, done once per process before the first handle. It is never
// torn down: handles may live in threads that outlast main().
void ensureCurlGlobalInit();

struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlEasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;

// A new easy handle, or null when libcurl is out of memory.
CurlEasyPtr makeCurlEasy();

// The process-wide share handle: the DNS cache, TLS sessions and cookies serve every
// easy handle of every thread. Connections are not shared (libcurl does not support a
// connection cache used by concurrent threads); each easy handle keeps its own.
CURLSH* sharedCurlHandle();

struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using CurlUrlPtr = std::unique_ptr<CURLU, CurlUrlDeleter>;

// A part of a parsed URL, or none.
std::optional<std::string> urlPart(CURLU* url, CURLUPart which, unsigned flags = 0);

// A header list for CURLOPT_HTTPHEADER, freed with its owner.
class CurlSlist {
public:
    CurlSlist() = default;
    ~CurlSlist() { curl_slist_free_all(m_list); }
    CurlSlist(const CurlSlist&) = delete;
    CurlSlist& operator=(const CurlSlist&) = delete;

    // False when libcurl is out of memory (the list is then unchanged).
    bool append(const std::string& line);
    curl_slist* get() const { return m_list; }

private:
    curl_slist* m_list { nullptr };
};

} // namespace platform::net::detail
