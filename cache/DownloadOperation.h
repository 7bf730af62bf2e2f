#pragma once

#include "platform/foundation/Operation.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kinora {

class KNVideo;

// What the download manager sees of a download operation: the video it is for and the
// two stop orders. The manager makes, queues and stops operations only through this
// face, so its rules can be exercised with operations that transfer nothing.
//
// video() and setVideo() belong to the main thread. The stop orders may be given from
// any thread and are read by the worker at every answer and block of data.
class DownloadOperation : public platform::Operation {
public:
    ~DownloadOperation() override = default;

    std::shared_ptr<KNVideo> video() const;
    void setVideo(std::shared_ptr<KNVideo>);

    // The manager's order to stop (a deleted video, or a pause before the start).
    bool shouldCancel() const { return m_shouldCancel.load(); }
    void setShouldCancel(bool);

    // The manager moved the video to queued (0) or paused (4) while it was downloading:
    // the transfer stops at its next event and keeps what it wrote.
    void videoStateChanged(std::int32_t state);

    // Whether any stop order was given. Reports sent after it describe a transfer the
    // manager no longer wants, so it disregards them (all but a finished file).
    bool isStopOrdered() const { return m_shouldCancel.load() || m_stoppedByState.load() || isCancelled(); }

    // The bytes already in the temporary file when first asked (fixed from then on).
    virtual std::int64_t startPosition() = 0;
    // Bytes of the file on disk and written so far.
    virtual std::int64_t writtenBytes() const = 0;

protected:
    explicit DownloadOperation(std::shared_ptr<KNVideo> video);
    // Wakes a worker that waits, so a stop order is seen at once.
    virtual void stopOrdered() { }
    void cancelled() override { stopOrdered(); }

private:
    mutable std::mutex m_videoMutex;
    std::shared_ptr<KNVideo> m_video; // guarded by m_videoMutex
    std::atomic<bool> m_shouldCancel { false };
    std::atomic<bool> m_stoppedByState { false };
};

} // namespace kinora
