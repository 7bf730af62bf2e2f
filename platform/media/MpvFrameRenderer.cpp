#include "platform/media/MpvFrameRenderer.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace platform::media {

MpvFrameRenderer::MpvFrameRenderer(mpv_handle* handle, std::function<void()> onFrame)
    : m_onFrame(std::move(onFrame))
{
    if (!handle)
        return;
    char apiType[] = MPV_RENDER_API_TYPE_SW;
    mpv_render_param params[] = { { MPV_RENDER_PARAM_API_TYPE, apiType }, { MPV_RENDER_PARAM_INVALID, nullptr } };
    if (mpv_render_context_create(&m_context, handle, params) < 0) {
        m_context = nullptr;
        return;
    }
    // Called on one of mpv's threads, which must not call back into mpv: only wakes ours.
    mpv_render_context_set_update_callback(m_context, [](void* self) {
        auto* renderer = static_cast<MpvFrameRenderer*>(self);
        {
            const std::lock_guard lock(renderer->m_mutex);
            renderer->m_updatePending = true;
        }
        renderer->m_wake.notify_one();
    }, this);
    m_thread = std::thread([this] { run(); });
}

MpvFrameRenderer::~MpvFrameRenderer()
{
    if (auto* context = stop())
        mpv_render_context_free(context);
}

mpv_render_context* MpvFrameRenderer::stop()
{
    if (!m_context)
        return nullptr;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    {
        const std::lock_guard lock(m_frameMutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_taken.notify_one();
    m_thread.join();
    mpv_render_context_set_update_callback(m_context, nullptr, nullptr);
    return std::exchange(m_context, nullptr);
}

std::shared_ptr<const VideoFrame> MpvFrameRenderer::currentFrame() const
{
    {
        const std::lock_guard lock(m_frameMutex);
        if (!m_latest || m_takenSerial == m_latest->serial)
            return m_latest;
        m_takenSerial = m_latest->serial;
    }
    m_taken.notify_one();
    const std::lock_guard lock(m_frameMutex);
    return m_latest;
}

void MpvFrameRenderer::waitUntilTaken()
{
    // While a view keeps up (it took the frame before the newest), the next frame waits
    // for it to take the newest, up to a frame's time: every picture reaches the screen
    // instead of being overwritten unseen. Nobody looking (no view, hidden) costs no wait.
    std::unique_lock lock(m_frameMutex);
    if (m_serial == 0 || m_takenSerial + 1 < m_serial)
        return;
    m_taken.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_takenSerial >= m_serial || m_stopping; });
}

void MpvFrameRenderer::setVideoSize(int width, int height)
{
    const bool changed = m_videoWidth.exchange(width) != width;
    if ((m_videoHeight.exchange(height) != height || changed) && width > 0 && height > 0)
        requestRedraw();
}

void MpvFrameRenderer::setOutputSize(int width, int height)
{
    const bool changed = m_outputWidth.exchange(std::max(width, 0)) != std::max(width, 0);
    if (m_outputHeight.exchange(std::max(height, 0)) != std::max(height, 0) || changed)
        requestRedraw();
}

void MpvFrameRenderer::requestRedraw()
{
    // A picture drawn before the size was known (or for another view size, or for no
    // view at all) stays on screen while paused unless it is drawn again at the new size.
    if (!m_sawFrame)
        return; // nothing decoded yet: the first picture comes at the right size
    {
        const std::lock_guard lock(m_mutex);
        m_redrawPending = true;
    }
    m_wake.notify_one();
}

void MpvFrameRenderer::run()
{
    for (;;) {
        bool redraw = false;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_updatePending || m_redrawPending || m_stop; });
            if (m_stop)
                return;
            m_updatePending = false;
            redraw = std::exchange(m_redrawPending, false);
        }
        const bool newFrame = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        if (newFrame)
            m_sawFrame = true;
        if (newFrame || redraw)
            renderOne();
    }
}

std::optional<std::pair<int, int>> MpvFrameRenderer::frameSize(int videoWidth, int videoHeight, int viewWidth, int viewHeight)
{
    if (viewWidth <= 0 || viewHeight <= 0)
        return std::nullopt;
    int width = videoWidth, height = videoHeight;
    if (width <= 0 || height <= 0)
        return std::make_pair(16, 16); // mpv still wants a frame drawn; nothing is shown of it
    if (viewWidth < width || viewHeight < height) {
        // Smaller than the view never helps: scale down to cover the view, keeping the shape.
        const double scale = std::max(static_cast<double>(viewWidth) / width, static_cast<double>(viewHeight) / height);
        if (scale < 1.0) {
            width = std::max(1, static_cast<int>(std::lround(width * scale)));
            height = std::max(1, static_cast<int>(std::lround(height * scale)));
        }
    }
    return std::make_pair(width, height);
}

void MpvFrameRenderer::renderOne()
{
    const int videoWidth = m_videoWidth, videoHeight = m_videoHeight;
    const int outWidth = m_outputWidth, outHeight = m_outputHeight;
    const auto size = frameSize(videoWidth, videoHeight, outWidth, outHeight);
    if (!size) {
        // Nobody looks: the frame is consumed without drawing (mpv would otherwise wait
        // for it), and the pictures of an earlier view are let go.
        // A one-pixel target goes along for a core that would draw all the same.
        int skip = 1;
        int tiny[2] = { 1, 1 };
        char format[] = "bgr0";
        alignas(64) std::uint8_t pixel[64] = {};
        std::size_t stride = 64;
        mpv_render_param params[] = {
            { MPV_RENDER_PARAM_SKIP_RENDERING, &skip },
            { MPV_RENDER_PARAM_SW_SIZE, tiny },
            { MPV_RENDER_PARAM_SW_FORMAT, format },
            { MPV_RENDER_PARAM_SW_STRIDE, &stride },
            { MPV_RENDER_PARAM_SW_POINTER, pixel },
            { MPV_RENDER_PARAM_INVALID, nullptr },
        };
        mpv_render_context_render(m_context, params);
        m_spare.reset();
        {
            const std::lock_guard lock(m_frameMutex);
            m_latest.reset();
        }
        if (outWidth != m_outputWidth || outHeight != m_outputHeight) {
            const std::lock_guard lock(m_mutex);
            m_redrawPending = true;
        }
        return;
    }
    const auto [width, height] = *size;
    // Reuse the spare buffer when nobody holds it any more.
    std::shared_ptr<VideoFrame> frame;
    if (m_spare && m_spare.use_count() == 1 && m_spare->width == width && m_spare->height == height)
        frame = std::move(m_spare);
    else
        frame = std::make_shared<VideoFrame>();
    frame->width = width;
    frame->height = height;
    frame->stride = width * 4;
    frame->pixels.resize(static_cast<std::size_t>(frame->stride) * height);

    int swSize[2] = { width, height };
    char format[] = "bgr0";
    std::size_t stride = static_cast<std::size_t>(frame->stride);
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_SW_SIZE, swSize },
        { MPV_RENDER_PARAM_SW_FORMAT, format },
        { MPV_RENDER_PARAM_SW_STRIDE, &stride },
        { MPV_RENDER_PARAM_SW_POINTER, frame->pixels.data() },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    // "bgr0": the fourth byte stays 0, which frames leave unused.
    if (mpv_render_context_render(m_context, params) < 0)
        return;
    // Rendered while the view draws the previous frame; published once it has taken it.
    waitUntilTaken();
    {
        const std::lock_guard lock(m_frameMutex);
        frame->serial = ++m_serial;
        std::swap(m_latest, frame);
    }
    m_spare = std::move(frame);
    if (m_onFrame)
        m_onFrame();
    // A size that changed while this picture was drawn is drawn again at once.
    if (videoWidth != m_videoWidth || videoHeight != m_videoHeight || outWidth != m_outputWidth || outHeight != m_outputHeight) {
        const std::lock_guard lock(m_mutex);
        m_redrawPending = true;
    }
}

} // namespace platform::media
