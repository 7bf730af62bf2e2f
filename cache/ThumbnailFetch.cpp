#include "cache/ThumbnailFetch.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace kinora {

namespace {

std::atomic<std::size_t> g_inFlight { 0 };

// A thumbnail is a small image; a larger body is not one and is not written.
constexpr std::size_t kMaximumBodySize = 8 * 1024 * 1024;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto& body = *static_cast<std::string*>(context);
    const std::size_t bytes = size * count;
    if (body.size() + bytes > kMaximumBodySize)
        return 0; // stops the transfer
    body.append(data, bytes);
    return bytes;
}

// The body of a successful response, or nothing.
std::optional<std::string> fetchBody(const std::string& url)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return std::nullopt;
    std::string body;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The address comes from a feed: never let it read local files or other schemes.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // An error page is not an image.
    if (status < 200 || status > 299 || body.empty())
        return std::nullopt;
    return body;
}

bool markExcludedFromBackup(const std::filesystem::path& file)
{
    return platform::addSkipBackupAttribute(file);
}

} // namespace

void fetchThumbnailInBackground(std::string url, std::filesystem::path file, std::function<void(bool written)> done)
{
    ++g_inFlight;
    std::thread([url = std::move(url), file = std::move(file), done = std::move(done)]() mutable {
        bool written = false;
        if (auto body = fetchBody(url)) {
            written = platform::writeFileAtomically(file, *body).ok();
            if (written)
                markExcludedFromBackup(file);
        }
        platform::RunLoop::performOnMain([done = std::move(done), written] {
            if (done)
                done(written);
        });
        --g_inFlight;
    }).detach();
}

std::size_t thumbnailFetchesInFlightForTesting()
{
    return g_inFlight;
}

} // namespace kinora
