#include "cache/YCContentURLFetchService.h"

#include "core/ServiceEndpoints.h"
#include "cache/KNVideo.h"
#include "cache/streaminfo/StreamInfoParser.h"
#include "core/VideoID.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpSession.h"

#include <atomic>
#include <exception>
#include <thread>

namespace kinora {

namespace {

std::atomic<std::size_t> g_inFlight { 0 };

} // namespace

YCContentURLFetchService::YCContentURLFetchService(std::weak_ptr<YCContentURLFetchServiceDelegate> delegate)
    : m_delegate(std::move(delegate))
{
}

std::shared_ptr<YCContentURLFetchService> YCContentURLFetchService::create(std::weak_ptr<YCContentURLFetchServiceDelegate> delegate)
{
    return std::shared_ptr<YCContentURLFetchService>(new YCContentURLFetchService(std::move(delegate)));
}

std::weak_ptr<YCContentURLFetchServiceDelegate> YCContentURLFetchService::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void YCContentURLFetchService::setDelegate(std::weak_ptr<YCContentURLFetchServiceDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::string YCContentURLFetchService::videoID() const
{
    std::lock_guard lock(m_mutex);
    return m_videoID;
}

std::optional<std::string> YCContentURLFetchService::decodeFromPercentEscapeString(std::string_view text)
{
    return StreamInfoParser::decodeFromPercentEscapeString(text);
}

std::string YCContentURLFetchService::videoInfoURL(const std::string& videoID)
{
    const auto& endpoints = ServiceEndpoints::current();
    return endpoints.plainRoot(endpoints.webHost) + "/get_video_info?&video_id=" + videoID + "&el=v&ps=default&eurl=&gl=US&hl=en";
}

std::size_t YCContentURLFetchService::resolutionsInFlightForTesting()
{
    return g_inFlight.load();
}

void YCContentURLFetchService::fetchContentURLOfVideo(const FeedVideoFields& entry)
{
    fetchContentURLOfVideoID(entry.videoID);
}

void YCContentURLFetchService::fetchContentURLOfVideoID(const std::string& videoID)
{
    {
        std::lock_guard lock(m_mutex);
        m_videoID = videoID;
    }
    ++g_inFlight;
    // The thread resolves the ID it was started for, so two requests in quick
    // succession each get their own answer. It holds the service until it has delivered.
    std::thread([self = shared_from_this(), videoID] {
        self->getVideoInfo(videoID);
    }).detach();
}

namespace {

platform::Result<std::vector<platform::Dictionary>> resolve(const std::string& videoID)
{
    // The ID goes into the query as it is; one that is not of the service's form could
    // change the request, so it is not sent.
    if (!isValidVideoID(videoID))
        return platform::Error(kVideoInfoErrorDomain, kVideoInfoInvalidID, "\"" + videoID + "\" is not a video ID of the service.");
    auto response = platform::net::perform(platform::net::HttpRequest::get(YCContentURLFetchService::videoInfoURL(videoID)));
    if (!response)
        return platform::Error(kVideoInfoErrorDomain, kVideoInfoUnreachable, "Cannot reach the service: " + response.error().localizedDescription());
    if (!response->isSuccess())
        return platform::Error(kVideoInfoErrorDomain, kVideoInfoStatus, "The service answered the request for the video's streams with status " + std::to_string(response->status) + ".");
    if (auto records = StreamInfoParser::streamInfosOfVideoInfo(response->body))
        return std::move(*records);
    return platform::Error(kVideoInfoErrorDomain, kVideoInfoNoStreams, StreamInfoParser::failureOfVideoInfo(response->body));
}

} // namespace

void YCContentURLFetchService::getVideoInfo(const std::string& videoID)
{
    platform::Result<std::vector<platform::Dictionary>> records = platform::Error(kVideoInfoErrorDomain, kVideoInfoNoStreams);
    try {
        records = resolve(videoID);
    } catch (const std::exception&) {
        records = platform::Error(kVideoInfoErrorDomain, kVideoInfoNoStreams, "The service's answer about the video could not be read.");
    }
    deliver(std::move(records));
}

void YCContentURLFetchService::deliver(platform::Result<std::vector<platform::Dictionary>> records)
{
    // The delegate is read on the main thread, where it is used; the task keeps the
    // service until then.
    auto self = shared_from_this();
    if (records) {
        platform::RunLoop::performOnMain([self, records = std::move(*records)] {
            if (auto delegate = self->delegate().lock())
                delegate->didFetchVideoInfo(records);
        }, platform::Wait::Yes);
    } else {
        platform::RunLoop::performOnMain([self, error = records.error()] {
            if (auto delegate = self->delegate().lock())
                delegate->failedFetchVideoInfoWithError(error);
        });
    }
    --g_inFlight;
}

} // namespace kinora
