#pragma once

#include "platform/media/VideoFrame.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace platform::media {

// Renders an mpv core's pictures in software on a thread of its own, into frames of the
// video's size (or smaller, to fit the size the view asked for). The newest frame is kept;
// `onFrame` runs on the render thread after each one.
class MpvFrameRenderer {
public:
    MpvFrameRenderer(mpv_handle*, std::function<void()> onFrame);
    ~MpvFrameRenderer();
    MpvFrameRenderer(const MpvFrameRenderer&) = delete;
    MpvFrameRenderer& operator=(const MpvFrameRenderer&) = delete;

    bool isValid() const { return m_context != nullptr; }

    std::shared_ptr<const VideoFrame> currentFrame() const;
    // The picture's size as mpv displays it; set from the event thread.
    void setVideoSize(int width, int height);
    // 0 × 0: the video's own size.
    void setOutputSize(int width, int height);

private:
    void run();
    void renderOne();

    mpv_render_context* m_context { nullptr };
    std::function<void()> m_onFrame;
    std::atomic<int> m_videoWidth { 0 }, m_videoHeight { 0 };
    std::atomic<int> m_outputWidth { 0 }, m_outputHeight { 0 };

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_updatePending { false }; // guarded by m_mutex
    bool m_stop { false }; // guarded by m_mutex

    mutable std::mutex m_frameMutex;
    std::shared_ptr<VideoFrame> m_latest; // guarded by m_frameMutex
    std::shared_ptr<VideoFrame> m_spare; // render thread only
    std::uint64_t m_serial { 0 };
    std::thread m_thread;
};

} // namespace platform::media
