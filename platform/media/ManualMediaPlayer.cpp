/*
 * Simulates playback from an anchor: the position is m_anchorPosition plus rate times the main run
 * loop's time since m_anchor, clamped to 0..duration. Each change of rate or position first
 * re-anchors, then scheduleBoundary() sets a one-shot timer for the moment the position reaches
 * the end (or the start). reachBoundary() then stops playback there. Opening is posted to a later
 * turn and tagged with a generation, so a later item change voids it.
 */
#include "platform/media/ManualMediaPlayer.h"

#include "platform/media/ManualMediaCatalog.h"

#include <algorithm>
#include <chrono>

namespace platform::media {

namespace {

Clock::TimePoint now()
{
    return RunLoop::main().now();
}

double secondsBetween(Clock::TimePoint from, Clock::TimePoint to)
{
    return std::chrono::duration<double>(to - from).count();
}

// Seven colour bars over a grey ramp, in Cairo's ARGB32 layout.
std::shared_ptr<const VideoFrame> colourBars(int width, int height, std::uint64_t serial)
{
    static constexpr std::uint32_t bars[] = { 0xffc0c0c0, 0xffc0c000, 0xff00c0c0, 0xff00c000, 0xffc000c0, 0xffc00000, 0xff0000c0 };
    auto frame = std::make_shared<VideoFrame>();
    frame->width = width;
    frame->height = height;
    frame->stride = width * 4;
    frame->serial = serial;
    // The stride is width * 4, so rows are packed and pixel (x, y) is at y * width + x.
    frame->pixels.resize(std::size_t(frame->stride) * std::size_t(height));
    auto* pixels = reinterpret_cast<std::uint32_t*>(frame->pixels.data());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // x * 7 / width maps the columns onto bars 0..6; for width 70 each bar is 10 columns,
            // and x = 69 gives bar 6.
            std::uint32_t colour = bars[std::size_t(x * 7 / std::max(width, 1))];
            if (y >= height * 3 / 4) {
                // The bottom quarter is a ramp from level 0 at x = 0 to 255 at the last column;
                // for width 256 the level equals x.
                const auto level = std::uint32_t(x * 255 / std::max(width - 1, 1));
                colour = 0xff000000u | (level << 16) | (level << 8) | level;
            }
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colour;
        }
    }
    return frame;
}

} // namespace

ManualMediaPlayer::ManualMediaPlayer(std::shared_ptr<const ManualMediaCatalog> catalog)
    : m_catalog(std::move(catalog))
{
}

ManualMediaPlayer::~ManualMediaPlayer() = default;

void ManualMediaPlayer::replaceCurrentItem(const std::optional<std::string>& url)
{
    // Bumping the generation first voids any open still posted for the previous item.
    ++m_generation;
    m_boundary.invalidate();
    m_url = url;
    m_error.reset();
    m_duration = -1.0;
    m_anchorPosition = 0.0;
    m_anchor = now();
    m_loadState = LoadStateUnknown;
    m_frame.reset();
    // Status is announced only when it actually changes.
    const bool statusChanged = m_status != PlayerStatus::Unknown;
    m_status = PlayerStatus::Unknown;
    if (statusChanged)
        notifyStatus(m_status);
    if (!url)
        return;
    // The weak copy of m_alive expires when the player is destroyed, so a posted open does nothing
    // after that.
    RunLoop::main().post([this, alive = std::weak_ptr<bool>(m_alive), generation = m_generation] {
        if (!alive.expired())
            open(generation);
    });
}

void ManualMediaPlayer::open(std::uint64_t generation)
{
    // A later replaceCurrentItem has bumped the generation or cleared the address.
    if (generation != m_generation || !m_url)
        return;
    const auto opening = m_catalog->open(*m_url);
    if (opening.failure) {
        m_status = PlayerStatus::Failed;
        m_error = opening.failure;
        notifyStatus(m_status);
        return;
    }
    m_duration = opening.duration;
    m_status = PlayerStatus::ReadyToPlay;
    m_loadState = LoadStatePlayable | LoadStatePlaythroughOK;
    // Time spent waiting to open does not count as played. advancing() was false until now, so the
    // position has stayed at the anchor.
    m_anchor = now();
    scheduleBoundary();
    notifyLoadState(m_loadState);
    notifyStatus(m_status);
    if (const auto size = m_catalog->pictureSize(); size && size->first > 0 && size->second > 0) {
        m_frame = colourBars(size->first, size->second, ++m_frameSerial);
        notifyNewFrame();
    }
}

double ManualMediaPlayer::currentTime() const
{
    if (!m_url)
        return -1.0;
    double position = m_anchorPosition;
    // Time adds to the position only while ready at a nonzero rate. For example, anchor 10 at rate
    // 2 with 3 s elapsed gives 16.
    if (advancing())
        position += m_rate * secondsBetween(m_anchor, now());
    position = std::max(position, 0.0);
    if (m_duration >= 0.0)
        position = std::min(position, m_duration);
    return position;
}

void ManualMediaPlayer::reanchor()
{
    // Freezes the position reached so far as the new anchor, so a new rate applies from now on
    // only.
    if (m_url)
        m_anchorPosition = currentTime();
    m_anchor = now();
}

void ManualMediaPlayer::setRate(float rate)
{
    if (rate == m_rate)
        return;
    reanchor();
    m_rate = rate;
    scheduleBoundary();
    notifyRate(m_rate);
}

void ManualMediaPlayer::seek(double seconds)
{
    // Counted even without an item.
    ++m_seekCount;
    if (!m_url)
        return;
    seconds = std::max(seconds, 0.0);
    if (m_duration >= 0.0)
        seconds = std::min(seconds, m_duration);
    m_anchorPosition = seconds;
    m_anchor = now();
    scheduleBoundary();
    notifySeek(seconds);
}

void ManualMediaPlayer::setVolume(float volume)
{
    m_volume = std::clamp(volume, 0.0f, 1.0f);
}

void ManualMediaPlayer::scheduleBoundary()
{
    m_boundary.invalidate();
    if (!advancing() || m_duration < 0.0)
        return;
    const double position = currentTime();
    // Forward, the timer waits (duration - position) / rate; backward, it waits position / -rate.
    // For duration 60, position 45 and rate 1.5 that is 10 s.
    const double remaining = m_rate > 0.0f ? (m_duration - position) / m_rate : position / -m_rate;
    // Rounded up so the timer never fires before the position has arrived.
    const auto delay = std::chrono::ceil<Clock::Duration>(std::chrono::duration<double>(std::max(remaining, 0.0)));
    m_boundary = Timer(RunLoop::main(), delay, Timer::Repeats::No, [this] { reachBoundary(); });
}

void ManualMediaPlayer::reachBoundary()
{
    const bool forward = m_rate > 0.0f;
    // Snaps exactly to the end or the start instead of relying on the clock, then stops.
    m_anchorPosition = forward ? m_duration : 0.0;
    m_anchor = now();
    m_rate = 0.0f;
    notifyRate(m_rate);
    if (forward)
        notifyItemDidFinish(std::nullopt);
}

void ManualMediaPlayer::failPlayback(Error error)
{
    if (!m_url)
        return;
    reanchor();
    m_boundary.invalidate();
    m_error = error;
    // The rate change is announced only if it was moving, but the finish is reported with the
    // error either way.
    const bool wasMoving = m_rate != 0.0f;
    m_rate = 0.0f;
    if (wasMoving)
        notifyRate(m_rate);
    notifyItemDidFinish(m_error);
}

} // namespace platform::media
