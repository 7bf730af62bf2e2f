/*
 * Resolves video IDs on worker threads: each request records its ID, then its thread runs
 * getVideoInfo and deliver. Threads capture only the Shared block with the weak delegate, so a
 * setDelegate made meanwhile is seen at delivery. A counter token rides in each task's captures to
 * count resolutions in flight.
 */
#include "cache/YCContentURLFetchService.h"

#include "core/ServiceEndpoints.h"
#include "cache/KNVideo.h"
#include "cache/streaminfo/StreamInfoParser.h"
#include "core/VideoID.h"
#include "platform/foundation/MainThreadHandoff.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"

#include <atomic>
#include <exception>
#include <thread>

namespace kinora {

namespace {

// One count for every service instance, read by resolutionsInFlightForTesting.
std::atomic<std::size_t> g_contentFetchesInFlight { 0 };

// Counts a resolution from its start until its outcome is handed on, however it ends.
class ContentFetchInFlight {
public:
    ContentFetchInFlight() { ++g_contentFetchesInFlight; }
    ~ContentFetchInFlight() { --g_contentFetchesInFlight; }
    ContentFetchInFlight(const ContentFetchInFlight&) = delete;
    ContentFetchInFlight& operator=(const ContentFetchInFlight&) = delete;
};

} // namespace

// The delegate lives in Shared, not the service, so worker threads read it under Shared's own
// mutex without holding the service.
YCContentURLFetchService::YCContentURLFetchService(std::weak_ptr<YCContentURLFetchServiceDelegate> delegate)
    : m_shared(std::make_shared<Shared>())
    , m_timeLimit(platform::net::HttpSession::kSmallRequestTimeout)
{
    m_shared->delegate = std::move(delegate);
}

YCContentURLFetchService::~YCContentURLFetchService() = default;

std::shared_ptr<YCContentURLFetchService> YCContentURLFetchService::create(std::weak_ptr<YCContentURLFetchServiceDelegate> delegate)
{
    // The constructor is private, so std::make_shared cannot reach it; create is the only way to
    // make one.
    return std::shared_ptr<YCContentURLFetchService>(new YCContentURLFetchService(std::move(delegate)));
}

std::weak_ptr<YCContentURLFetchServiceDelegate> YCContentURLFetchService::delegate() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->delegate;
}

void YCContentURLFetchService::setDelegate(std::weak_ptr<YCContentURLFetchServiceDelegate> delegate)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->delegate = std::move(delegate);
}

std::string YCContentURLFetchService::videoID() const
{
    std::lock_guard lock(m_mutex);
    return m_videoID;
}

void YCContentURLFetchService::setTimeLimit(std::chrono::seconds limit)
{
    // Each task copies the limit when it starts, so running resolutions keep the one they began
    // with.
    m_timeLimit = limit;
}

std::optional<std::string> YCContentURLFetchService::decodeFromPercentEscapeString(std::string_view text)
{
    return StreamInfoParser::decodeFromPercentEscapeString(text);
}

std::string YCContentURLFetchService::videoInfoURL(const std::string& videoID)
{
    const auto endpoints = ServiceEndpoints::current();
    // The ID is appended unescaped; getVideoInfo checks its form before building this address.
    return endpoints.secureRoot(endpoints.webHost) + "/get_video_info?&video_id=" + videoID + "&el=v&ps=default&eurl=&gl=US&hl=en";
}

std::size_t YCContentURLFetchService::resolutionsInFlightForTesting()
{
    return g_contentFetchesInFlight.load();
}

void YCContentURLFetchService::fetchContentURLOfVideo(const FeedVideoFields& entry)
{
    fetchContentURLOfVideoID(entry.videoID);
}

void YCContentURLFetchService::fetchContentURLOfVideoID(const std::string& videoID)
{
    {
        std::lock_guard lock(m_mutex);
        // Set under m_mutex before the thread starts, so videoID() names the latest request even
        // while older threads still run.
        m_videoID = videoID;
    }
    // The thread resolves the ID it was started for, so two requests in quick
    // succession each get their own answer.
    m_workers.start([shared = m_shared, videoID, timeLimit = m_timeLimit, counted = std::make_shared<ContentFetchInFlight>()](std::stop_token stop) {
        // The counted token dies with the task's captures, so the in-flight count falls only after
        // deliver has posted or dropped the outcome.
        deliver(*shared, getVideoInfo(videoID, timeLimit, stop), stop);
    });
}

platform::Result<std::vector<platform::Dictionary>> YCContentURLFetchService::getVideoInfo(const std::string& videoID, std::chrono::seconds timeLimit, std::stop_token stop)
{
    try {
        // The ID goes into the query as it is; one that is not of the service's form
        // could change the request, so it is not sent.
        if (!isValidVideoID(videoID))
            return platform::Error(kVideoInfoErrorDomain, kVideoInfoInvalidID, "\"" + videoID + "\" is not a video ID of the service.");
        auto request = platform::net::HttpRequest::get(videoInfoURL(videoID));
        request.totalTimeout = timeLimit;
        platform::net::HttpSession session;
        // The abort check lets destroying the service cut a request short instead of waiting for
        // its time limit.
        auto response = session.perform(request, [&stop] { return stop.stop_requested(); });
        if (!response)
            return platform::Error(kVideoInfoErrorDomain, kVideoInfoUnreachable, "Cannot reach the service: " + response.error().localizedDescription());
        if (!response->isSuccess())
            return platform::Error(kVideoInfoErrorDomain, kVideoInfoStatus, "The service answered the request for the video's streams with status " + std::to_string(response->status) + ".");
        // On no records, failureOfVideoInfo gives the description from the same body.
        if (auto records = StreamInfoParser::streamInfosOfVideoInfo(response->body))
            return std::move(*records);
        return platform::Error(kVideoInfoErrorDomain, kVideoInfoNoStreams, StreamInfoParser::failureOfVideoInfo(response->body));
    } catch (const std::exception&) {
        // A std::exception thrown while building, sending or parsing becomes the no-streams error
        // instead of escaping the thread.
        return platform::Error(kVideoInfoErrorDomain, kVideoInfoNoStreams, "The service's answer about the video could not be read.");
    }
}

void YCContentURLFetchService::deliver(const Shared& shared, platform::Result<std::vector<platform::Dictionary>> records, std::stop_token stop)
{
    // A stopped resolution delivers nothing, success or failure.
    if (stop.stop_requested())
        return;
    // The delegate is read just before delivery; the task holds it weakly.
    std::weak_ptr<YCContentURLFetchServiceDelegate> delegate;
    {
        std::lock_guard lock(shared.mutex);
        delegate = shared.delegate;
    }
    if (records) {
        // Waits for the delegate to take the list, unless the service is destroyed meanwhile.
        platform::performOnMainUnlessStopped([delegate, records = std::move(*records)] {
            // If the delegate is gone when the main thread runs this, the records are dropped.
            if (auto receiver = delegate.lock())
                receiver->didFetchVideoInfo(records);
        }, stop);
    } else {
        // Failures are posted without waiting for the main thread, unlike the success path.
        platform::RunLoop::performOnMain([delegate, error = records.error()] {
            if (auto receiver = delegate.lock())
                receiver->failedFetchVideoInfoWithError(error);
        });
    }
}

} // namespace kinora
