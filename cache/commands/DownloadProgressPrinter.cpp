/*
 * Turns a stream of per-video progress samples into text on one output stream, in one of two
 * styles fixed at construction. Each update first folds every sample into that video's Track,
 * which keeps a baseline from the previous update for a smoothed speed and holds the last state,
 * give-up flag, failure count and tenth that were shown. Lines style writes a line only when one
 * of those tracked values changes. Terminal style redraws the whole block of bars over the one it
 * drew before, and finish ends that block so the next update draws below it.
 */
#include "cache/commands/DownloadProgressPrinter.h"

#include "cache/KNVideoState.h"
#include "platform/cli/TerminalText.h"

#include <cmath>
#include <cstdio>

namespace kinora {

DownloadProgressPrinter::DownloadProgressPrinter(std::ostream& out, Style style)
    : m_out(out)
    , m_style(style)
{
}

// Binary units with one decimal place, or two for GiB. For example, 1536 gives "1.5 KiB" and 1000
// gives "1000 B".
std::string DownloadProgressPrinter::formatBytes(std::int64_t bytes)
{
    char text[32];
    if (bytes < 1024)
        std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
    else if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
    else if (bytes < 1024ll * 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.2f GiB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    return text;
}

std::string DownloadProgressPrinter::stateName(std::int32_t state)
{
    // Any value outside the five known states is shown as "unknown" and is not treated as an
    // error.
    switch (state) {
    case KNVideoState::Queued: return "queued";
    case KNVideoState::Downloading: return "downloading";
    case KNVideoState::Finished: return "finished";
    case KNVideoState::Failed: return "failed";
    case KNVideoState::Paused: return "paused";
    }
    return "unknown";
}

std::string DownloadProgressPrinter::shortError(const std::string& reason)
{
    // A bar stays one line of the terminal. The reason may quote the service or the
    // media host: it is escaped like every text from the network.
    constexpr std::size_t kLongest = 60;
    // Returns the text with its ": " separator already in front, or nothing at all when there is
    // no reason to show.
    if (reason.empty())
        return {};
    const std::string error = platform::cli::terminalSafe(reason);
    if (error.size() <= kLongest)
        return ": " + error;
    std::string cut = error.substr(0, kLongest);
    // The cut ends at byte 60, so it may end inside a character. The loop drops trailing
    // continuation bytes, and the next check drops the lead byte they belonged to. If the cut ends
    // on a multibyte character, that character goes too, even when it was complete.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
        cut.pop_back();
    if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0)
        cut.pop_back();
    return ": " + cut + "...";
}

std::string DownloadProgressPrinter::retryText(const std::optional<std::chrono::seconds>& retryIn)
{
    if (!retryIn)
        return {};
    return " (next attempt in " + std::to_string(retryIn->count()) + " s)";
}

// A bar 24 cells wide. For 5 of 10 bytes the fraction is 0.5, which gives 12 '#' and 12 '.' and "
// 50%". A size of 0 or -1 leaves the bar empty, shows " --  " and prints no total.
std::string DownloadProgressPrinter::barLine(const DownloadProgressSample& sample, const Track& track) const
{
    constexpr int kWidth = 24;
    const bool known = sample.size > 0;
    const double fraction = known ? std::min(1.0, static_cast<double>(sample.bytes) / static_cast<double>(sample.size)) : 0.0;
    const int filled = static_cast<int>(fraction * kWidth);
    std::string line = sample.videoID + " [";
    line += std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(kWidth - filled), '.');
    line += "] ";
    char percent[16];
    std::snprintf(percent, sizeof percent, known ? "%3d%% " : " --  ", static_cast<int>(fraction * 100));
    line += percent;
    line += formatBytes(sample.bytes);
    if (known)
        line += " / " + formatBytes(sample.size);
    // Only one status is shown, in this order: given up, then failed with a retry time, then a
    // download with a measured speed. Anything else falls back to the state's name, and that
    // includes a download whose speed is still 0.
    if (sample.givenUp) {
        line += "  gave up" + shortError(sample.error);
    } else if (sample.state == KNVideoState::Failed) {
        line += "  failed" + shortError(sample.error) + retryText(sample.retryIn);
    } else if (sample.state == KNVideoState::Downloading && track.speed > 0) {
        line += "  " + formatBytes(static_cast<std::int64_t>(track.speed)) + "/s";
        if (known) {
            // The time left is rounded up to whole seconds and shown as minutes:seconds. For
            // example, 125 s shows as "2:05 left".
            const auto left = static_cast<long long>(std::ceil(static_cast<double>(sample.size - sample.bytes) / track.speed));
            char eta[32];
            std::snprintf(eta, sizeof eta, "  %lld:%02lld left", left / 60, left % 60);
            line += eta;
        }
    } else {
        line += "  " + stateName(sample.state);
    }
    return line;
}

void DownloadProgressPrinter::update(const std::vector<DownloadProgressSample>& samples, std::chrono::steady_clock::time_point now)
{
    for (const auto& sample : samples) {
        auto& track = m_tracks[sample.videoID];
        // A default time point means the video has no earlier sample. This first sample only sets
        // the baseline.
        if (track.lastTime != std::chrono::steady_clock::time_point {}) {
            const double seconds = std::chrono::duration<double>(now - track.lastTime).count();
            // Bytes that go backwards, such as a restarted file, and a zero interval leave the
            // speed as it was.
            if (seconds > 0 && sample.bytes >= track.lastBytes) {
                const double instant = static_cast<double>(sample.bytes - track.lastBytes) / seconds;
                // The speed is smoothed as 70% old plus 30% new. For example, an old 1000 B/s and
                // a new 2000 B/s give 1300 B/s. A speed of 0 takes the new value directly.
                track.speed = track.speed == 0 ? instant : 0.7 * track.speed + 0.3 * instant;
            }
        }
        track.lastBytes = sample.bytes;
        track.lastTime = now;

        if (m_style == Style::Lines) {
            // The tenth is rounded down and capped at 10. For example, 2.5 MB of 10 MB gives 2,
            // which is printed as "20%". It is -1 when the size is unknown.
            const int tenth = sample.size > 0 ? static_cast<int>(10 * std::min(sample.bytes, sample.size) / sample.size) : -1;
            // A failure that followed the last one between two samples is still shown.
            const bool failedAgain = sample.state == KNVideoState::Failed && sample.failures != track.failures;
            // A line is printed for a new state, a change in the give-up flag, a repeated failure,
            // or a new tenth while downloading. Because Track starts at state -1, a video's first
            // sample always prints.
            if (sample.state != track.state || sample.givenUp != track.givenUp || failedAgain || (sample.state == KNVideoState::Downloading && tenth != track.tenth)) {
                m_out << sample.videoID << ' ' << (sample.givenUp ? "gave up" : stateName(sample.state));
                if (sample.state == KNVideoState::Failed || sample.givenUp) {
                    if (!sample.error.empty())
                        m_out << ": " << platform::cli::terminalSafe(sample.error);
                    if (!sample.givenUp)
                        m_out << retryText(sample.retryIn);
                }
                if (sample.state == KNVideoState::Downloading || sample.state == KNVideoState::Finished) {
                    m_out << ' ' << formatBytes(sample.bytes);
                    if (sample.size > 0)
                        m_out << " / " << formatBytes(sample.size) << " (" << tenth * 10 << "%)";
                }
                m_out << '\n';
                m_out.flush();
            }
            // The tenth is only tracked in Lines style. The other tracked fields below are updated
            // in both styles.
            track.tenth = tenth;
        }
        track.state = sample.state;
        track.givenUp = sample.givenUp;
        track.failures = sample.failures;
    }
    if (m_style == Style::Terminal) {
        // Back to the first bar, then each bar over its old line.
        if (m_linesDrawn > 0)
            m_out << "\033[" << m_linesDrawn << 'A';
        for (const auto& sample : samples)
            m_out << '\r' << barLine(sample, m_tracks[sample.videoID]) << "\033[K\n";
        // The next update moves up by this many lines. If that update has fewer samples, the extra
        // old lines below it stay on screen.
        m_linesDrawn = samples.size();
        m_out.flush();
    }
}

// After m_linesDrawn is reset, the next update does not move the cursor up, so it starts a new
// block below the old bars.
void DownloadProgressPrinter::finish()
{
    m_linesDrawn = 0;
    m_out.flush();
}

} // namespace kinora
