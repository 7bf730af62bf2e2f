#include "cache/ThumbnailFetcher.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpSession.h"

#include <atomic>

namespace kinora {

namespace {

std::atomic<std::size_t> g_inFlight { 0 };

// A thumbnail is a small image; a larger body is not one and is not written.
constexpr std::uint64_t kMaximumBodySize = 8 * 1024 * 1024;

// Counts a fetch from its start until its outcome is handed on, whatever way the job ends.
class InFlight {
public:
    InFlight() { ++g_inFlight; }
    ~InFlight() { --g_inFlight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

// The body of a successful, non-empty answer.
platform::Result<std::string> fetchBody(const std::string& url, std::chrono::seconds timeLimit, std::stop_token stop)
{
    auto request = platform::net::HttpRequest::get(url);
    request.totalTimeout = timeLimit;
    request.maxRedirects = 5;
    request.maxBodyBytes = kMaximumBodySize;
    // One request per thread: the session (and its connection) goes with the job.
    platform::net::HttpSession session;
    auto response = session.perform(request, [&stop] { return stop.stop_requested(); });
    if (!response)
        return response.error();
    // An error page is not an image.
    if (!response->isSuccess())
        return platform::net::httpStatusError(*response);
    if (response->body.empty())
        return platform::Error("ThumbnailFetcher", 1, "The answer for " + url + " has no body.");
    return std::move(response->body);
}

} // namespace

ThumbnailFetcher::ThumbnailFetcher(std::chrono::seconds timeLimit)
    : m_timeLimit(timeLimit)
{
}

ThumbnailFetcher::~ThumbnailFetcher() = default;

ThumbnailFetcher& ThumbnailFetcher::shared()
{
    static ThumbnailFetcher fetcher;
    return fetcher;
}

void ThumbnailFetcher::fetch(std::string url, std::filesystem::path file, Completion completion)
{
    auto counted = std::make_shared<InFlight>();
    m_workers.start([url = std::move(url), file = std::move(file), completion = std::move(completion), timeLimit = m_timeLimit,
                        counted = std::move(counted)](std::stop_token stop) mutable {
        platform::Status outcome = platform::success();
        auto body = fetchBody(url, timeLimit, stop);
        if (!body)
            outcome = body.error();
        else
            outcome = platform::writeFileAtomically(file, *body);
        if (outcome)
            platform::addSkipBackupAttribute(file);
        if (stop.stop_requested())
            return;
        platform::RunLoop::performOnMain([completion = std::move(completion), outcome = std::move(outcome)] {
            if (completion)
                completion(outcome);
        });
    });
}

std::size_t ThumbnailFetcher::fetchesInFlight()
{
    return g_inFlight.load();
}

} // namespace kinora
