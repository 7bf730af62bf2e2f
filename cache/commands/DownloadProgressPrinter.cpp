#include "cache/commands/DownloadProgressPrinter.h"

#include <cmath>
#include <cstdio>

namespace kinora {

DownloadProgressPrinter::DownloadProgressPrinter(std::ostream& out, Style style)
    : m_out(out)
    , m_style(style)
{
}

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
    switch (state) {
    case 0: return "queued";
    case 1: return "downloading";
    case 2: return "finished";
    case 3: return "failed";
    case 4: return "paused";
    }
    return "unknown";
}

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
    if (sample.givenUp) {
        line += "  gave up";
    } else if (sample.state == 1 && track.speed > 0) {
        line += "  " + formatBytes(static_cast<std::int64_t>(track.speed)) + "/s";
        if (known) {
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
        if (track.lastTime != std::chrono::steady_clock::time_point {}) {
            const double seconds = std::chrono::duration<double>(now - track.lastTime).count();
            if (seconds > 0 && sample.bytes >= track.lastBytes) {
                const double instant = static_cast<double>(sample.bytes - track.lastBytes) / seconds;
                track.speed = track.speed == 0 ? instant : 0.7 * track.speed + 0.3 * instant;
            }
        }
        track.lastBytes = sample.bytes;
        track.lastTime = now;

        if (m_style == Style::Lines) {
            const int tenth = sample.size > 0 ? static_cast<int>(10 * std::min(sample.bytes, sample.size) / sample.size) : -1;
            if (sample.state != track.state || (sample.state == 1 && tenth != track.tenth)) {
                m_out << sample.videoID << ' ' << (sample.givenUp ? "gave up" : stateName(sample.state));
                if (sample.state == 1 || sample.state == 2) {
                    m_out << ' ' << formatBytes(sample.bytes);
                    if (sample.size > 0)
                        m_out << " / " << formatBytes(sample.size) << " (" << tenth * 10 << "%)";
                }
                m_out << '\n';
                m_out.flush();
            }
            track.tenth = tenth;
        }
        track.state = sample.state;
    }
    if (m_style == Style::Terminal) {
        // Back to the first bar, then each bar over its old line.
        if (m_linesDrawn > 0)
            m_out << "\033[" << m_linesDrawn << 'A';
        for (const auto& sample : samples)
            m_out << '\r' << barLine(sample, m_tracks[sample.videoID]) << "\033[K\n";
        m_linesDrawn = samples.size();
        m_out.flush();
    }
}

void DownloadProgressPrinter::finish()
{
    m_linesDrawn = 0;
    m_out.flush();
}

} // namespace kinora
