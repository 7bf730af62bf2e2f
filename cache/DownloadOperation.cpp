/*
 * Keeps the operation's video under a mutex and turns the manager's stop orders into atomic flags
 * plus a stopOrdered() wake-up.
 */
#include "cache/DownloadOperation.h"

#include "cache/KNVideo.h"

namespace kinora {

DownloadOperation::DownloadOperation(std::shared_ptr<KNVideo> video)
    : m_video(std::move(video))
{
}

std::shared_ptr<KNVideo> DownloadOperation::video() const
{
    std::lock_guard lock(m_videoMutex);
    return m_video;
}

void DownloadOperation::setVideo(std::shared_ptr<KNVideo> video)
{
    std::lock_guard lock(m_videoMutex);
    m_video = std::move(video);
}

void DownloadOperation::setShouldCancel(bool value)
{
    m_shouldCancel = value;
    if (value)
        stopOrdered();
}

void DownloadOperation::videoStateChanged(std::int32_t state)
{
    // Other states are ignored. Once set, m_stoppedByState is never cleared, so isStopOrdered
    // stays true.
    if (state == 0 || state == 4) {
        m_stoppedByState = true;
        stopOrdered();
    }
}

} // namespace kinora
