#pragma once

#include "platform/media/VideoFrame.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <thread>

struct mpv_handle;
struct mpv_render_context;

namespace platform::media {

// Renders an mpv core's pictures in software on a thread of its own, into frames of the
// size a view asked for (never larger than the video's). Without a view nothing is drawn:
// mpv's frames are consumed unseen, so no picture is held in memory for nobody. The
// newest frame is kept; `onFrame` runs on the render thread after each one.
class MpvFrameRenderer {
public:
    MpvFrameRenderer(mpv_handle*, std::function<void()> onFrame);
    ~MpvFrameRenderer();
    MpvFrameRenderer(const MpvFrameRenderer&) = delete;
    MpvFrameRenderer& operator=(const MpvFrameRenderer&) = delete;

    bool isValid() const { return m_context != nullptr; }

    // Stops rendering and hands over the render context, which the caller must free
    // (mpv_render_context_free) before the core is destroyed. Freeing it may wait for
    // mpv's playback thread for a long while, so it is not done on the main thread.
    mpv_render_context* stop();

    std::shared_ptr<const VideoFrame> currentFrame() const;
    // The picture's size as mpv displays it; set from the event thread.
    void setVideoSize(int width, int height);
    void requestRedraw();
    // The view's size in pixels; 0 × 0: no view shows the picture.
    void setOutputSize(int width, int height);

    // The size of a frame for a video of the given size shown in a view of the given size:
    // scaled down to just cover the view, keeping the shape, never up; 16 × 16 while the
    // video's size is unknown. None without a view.
    static std::optional<std::pair<int, int>> frameSize(int videoWidth, int videoHeight, int viewWidth, int viewHeight);

private:
    void run();
    void renderOne();
    void waitUntilTaken();

    mpv_render_context* m_context { nullptr };
    std::function<void()> m_onFrame;
    std::atomic<int> m_videoWidth { 0 }, m_videoHeight { 0 };
    std::atomic<int> m_outputWidth { 0 }, m_outputHeight { 0 };

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_updatePending { false }; // guarded by m_mutex
    bool m_redrawPending { false }; // guarded by m_mutex: the size changed, draw the last picture again
    bool m_stop { false }; // guarded by m_mutex
    std::atomic<bool> m_stopping { false }; // ends a wait for the view too
    std::atomic<bool> m_sawFrame { false }; // mpv has had a picture to draw, seen or not

    mutable std::mutex m_frameMutex;
    mutable std::condition_variable m_taken;
    std::shared_ptr<VideoFrame> m_latest; // guarded by m_frameMutex
    mutable std::uint64_t m_takenSerial { 0 }; // the newest frame handed out; m_frameMutex
    std::shared_ptr<VideoFrame> m_spare; // render thread only
    std::uint64_t m_serial { 0 }; // of m_latest; written by the render thread under m_frameMutex
    std::thread m_thread;
};

} // namespace platform::media
