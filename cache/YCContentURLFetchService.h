#pragma once

#include "cache/YCContentURLFetchServiceDelegate.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/WorkerThreads.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kinora {

struct FeedVideoFields;

// The errors a resolution fails with; the description says why in the user's terms.
inline constexpr const char* kVideoInfoErrorDomain = "YCContentURLFetchService";
enum VideoInfoErrorCode : long {
    kVideoInfoUnreachable = 1, // no answer from the service
    kVideoInfoStatus = 2,      // the service answered with a failure status
    kVideoInfoNoStreams = 3,   // the answer gave no stream the player can use (refused, unreadable)
    kVideoInfoInvalidID = 4,   // not an ID of the service's form: nothing was asked
};

// Resolves a video ID to the addresses of its media streams: asks the service's
// video-information endpoint, reads the stream map (StreamInfoParser) and hands the
// records to the delegate on the main thread. Each resolution runs on a thread of its
// own, owned by the service, and never retries; a client that wants another attempt
// asks again. Each request ends at the time limit at the latest.
//
// Make and call on the main thread. The delegate is held weakly: a result for a delegate
// that has gone is dropped. Destroying the service stops its resolutions and waits for
// their threads; a stopped resolution delivers nothing.
class YCContentURLFetchService : public std::enable_shared_from_this<YCContentURLFetchService> {
public:
    // initWithDelegate:
    static std::shared_ptr<YCContentURLFetchService> create(std::weak_ptr<YCContentURLFetchServiceDelegate>);
    ~YCContentURLFetchService();

    std::weak_ptr<YCContentURLFetchServiceDelegate> delegate() const;
    void setDelegate(std::weak_ptr<YCContentURLFetchServiceDelegate>);
    // The ID of the most recent request.
    std::string videoID() const;

    // The overall limit of each video-information request (for resolutions started later).
    void setTimeLimit(std::chrono::seconds);

    // Starts one resolution and returns at once.
    void fetchContentURLOfVideoID(const std::string& videoID);
    void fetchContentURLOfVideo(const FeedVideoFields&);

    static std::optional<std::string> decodeFromPercentEscapeString(std::string_view);

    // The address of the video-information request for an ID.
    static std::string videoInfoURL(const std::string& videoID);

    // Resolutions whose thread has not yet handed its result to the main run loop.
    static std::size_t resolutionsInFlightForTesting();

private:
    // What the resolution threads share with the service; they never hold the service
    // itself, so its last reference is never dropped on one of them.
    struct Shared {
        mutable std::mutex mutex;
        std::weak_ptr<YCContentURLFetchServiceDelegate> delegate; // guarded by mutex
    };

    explicit YCContentURLFetchService(std::weak_ptr<YCContentURLFetchServiceDelegate>);
    // getVideoInfo and didGetVideoInfoList, on the resolution's thread.
    static platform::Result<std::vector<platform::Dictionary>> getVideoInfo(const std::string& videoID, std::chrono::seconds timeLimit, std::stop_token);
    static void deliver(const Shared&, platform::Result<std::vector<platform::Dictionary>>, std::stop_token);

    const std::shared_ptr<Shared> m_shared;
    mutable std::mutex m_mutex;
    std::string m_videoID; // guarded by m_mutex
    std::chrono::seconds m_timeLimit; // main thread
    // Last, so that its threads are joined before anything else goes.
    platform::WorkerThreads m_workers { "YCContentURLFetchService" };
};

} // namespace kinora
