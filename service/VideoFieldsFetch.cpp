/*
 * Runs one single-video fetch through YCYoutubeService and turns its answer into FeedVideoFields.
 * fetchVideoFields creates a VideoFieldsFetch and starts it. The fetch keeps itself alive through
 * m_self until the service's callback, where it releases itself and calls the completion.
 */
#include "service/VideoFieldsFetch.h"

#include "service/FeedVideoConversion.h"
#include "service/YCYoutubeService.h"

namespace kinora {

namespace {

// The service's delegate for one fetch. The service holds its delegate weakly, so the
// fetch keeps itself until its answer has come.
class VideoFieldsFetch final : public YCYoutubeServiceDelegate, public std::enable_shared_from_this<VideoFieldsFetch> {
public:
    explicit VideoFieldsFetch(std::function<void(platform::Result<FeedVideoFields>)> completion)
        : m_completion(std::move(completion))
    {
    }

    void start(const std::string& videoID)
    {
        // Must happen before the service is created. The service holds its delegate weakly, and
        // without m_self the fetch would be destroyed as soon as fetchVideoFields returns.
        m_self = shared_from_this();
        m_service = YCYoutubeService::create(weak_from_this());
        m_service->fetchSingleVideo(videoID);
    }

    void serviceDidLoadFeed(YCYoutubeService&, const FetchedObject& object, const std::optional<platform::Error>& error) override
    {
        // The local self keeps the object alive until this function returns, then it is freed.
        // Moving the completion out means a second callback finds none and returns without calling
        // anything.
        auto self = std::move(m_self);
        auto completion = std::move(m_completion);
        if (!completion)
            return;
        if (error)
            return completion(*error);
        const auto* entry = std::get_if<std::shared_ptr<const platform::gdata::Entry>>(&object);
        // A null entry, or an answer holding some other kind of object, both end in the error
        // below.
        std::optional<FeedVideoFields> fields = entry && *entry ? feedVideoFieldsOfVideo(**entry) : std::nullopt;
        if (!fields)
            return completion(platform::Error(kYoutubeServiceErrorDomain, 1, "The service answered without the video's entry."));
        completion(std::move(*fields));
    }

private:
    std::function<void(platform::Result<FeedVideoFields>)> m_completion;
    std::shared_ptr<YCYoutubeService> m_service;
    std::shared_ptr<VideoFieldsFetch> m_self;
};

} // namespace

void fetchVideoFields(const std::string& videoID, std::function<void(platform::Result<FeedVideoFields>)> completion)
{
    std::make_shared<VideoFieldsFetch>(std::move(completion))->start(videoID);
}

} // namespace kinora
