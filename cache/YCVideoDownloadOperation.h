#pragma once

#include "cache/DownloadOperation.h"
#include "cache/KNVideoDownloadOperationDelegate.h"
#include "cache/YCContentURLFetchServiceDelegate.h"

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform::net {
struct HttpResponseHead;
}

namespace kinora {

class YCContentURLFetchService;

// Downloads the media file of one cached video: resolves its streams, picks the stream of
// its quality, asks for the bytes not yet on disk ("Range: bytes=N-") and appends the body
// to the video's temporary file in Caches/videos; a whole file is flushed to disk and
// renamed to its finished name in Documents/videos before it is reported. Nothing is
// written anywhere else, and nothing under the video's finished name but a whole file.
//
// Made on the main thread by the download manager, run by the manager's queue on a
// worker thread, which it keeps for the whole transfer. Every report goes to the main
// run loop. The worker never touches the store: what it needs of the video is copied at
// creation, and the stop orders are flags read at every answer and block of data.
class YCVideoDownloadOperation final : public DownloadOperation, public YCContentURLFetchServiceDelegate {
public:
    // initWithVideo:delegate:. Gives the video its temporary token if it has none yet.
    static std::shared_ptr<YCVideoDownloadOperation> create(const std::shared_ptr<KNVideo>&, std::weak_ptr<KNVideoDownloadOperationDelegate>);
    ~YCVideoDownloadOperation() override;

    std::int64_t startPosition() override;
    std::int64_t writtenBytes() const override { return m_writtenBytes.load(); }
    const std::optional<std::filesystem::path>& tempFilePath() const { return m_tempFilePath; }
    // The finished name under the extension known so far.
    std::filesystem::path destFilePath() const;
    // The stream address chosen; none before resolution or when nothing was found.
    std::optional<std::string> URL() const;

    // The extension of a media type, for the types of the table only: a name the server
    // sends never becomes part of a file name.
    static std::optional<std::string> extensionForContentType(const std::string& mimeType);
    // Removes the file if there is one; errors are ignored.
    static void deleteFileAtPath(const std::filesystem::path&);

    // Resolver callbacks (main thread).
    void didFetchVideoInfo(const std::vector<platform::Dictionary>& records) override;
    void failedFetchVideoInfo() override;
    void failedFetchVideoInfoWithError(const platform::Error&) override;

    static constexpr const char* kNoURLErrorDomain = "Cannot find video url";
    static constexpr long kNoURLErrorCode = 400;

protected:
    void main() override;
    void stopOrdered() override;

private:
    YCVideoDownloadOperation(const std::shared_ptr<KNVideo>&, std::weak_ptr<KNVideoDownloadOperationDelegate>);

    class Transfer;
    friend class Transfer;

    bool mustStop() const;
    // Waits for the resolver; false when a stop order came first.
    bool waitForURL();
    void report(std::function<void(KNVideoDownloadOperationDelegate&, const std::shared_ptr<DownloadOperation>&)>);

    const std::weak_ptr<KNVideoDownloadOperationDelegate> m_delegate;
    // Copied from the video at creation (main thread), read by the worker.
    const std::string m_videoID;
    const std::int64_t m_size;
    const std::optional<std::string> m_extension;
    const std::optional<std::filesystem::path> m_tempFilePath;
    const std::filesystem::path m_finishedDirectory;
    // The video whose in-memory progress the worker updates (an atomic of the video).
    const std::shared_ptr<KNVideo> m_progressVideo;

    std::atomic<std::int64_t> m_writtenBytes { 0 };
    std::optional<std::int64_t> m_startPosition; // main thread

    mutable std::mutex m_mutex;
    std::condition_variable m_wakeup;
    bool m_urlFetched { false }; // guarded by m_mutex
    std::optional<std::string> m_url; // guarded by m_mutex
    std::optional<platform::Error> m_resolveFailure; // guarded by m_mutex
    std::shared_ptr<YCContentURLFetchService> m_urlService; // worker thread
};

} // namespace kinora
