#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kinora {

// What the download command shows of one video at a moment.
struct DownloadProgressSample {
    std::string videoID;
    std::int32_t state { 0 };
    std::int64_t bytes { 0 };
    std::int64_t size { 0 }; // 0 or -1 when unknown
    bool givenUp { false };
    // Why the last attempt failed; empty when nothing failed.
    std::string error;
    // While failed: how long until the next attempt.
    std::optional<std::chrono::seconds> retryIn;
    // Failures in a row without a byte gained; each new one is shown.
    int failures { 0 };
};

// Shows the progress of the download command. On a terminal: one bar per video, redrawn in
// place, with bytes, speed and time left. Otherwise: a plain line at each change of state
// and at every tenth of the file, so a log stays short.
class DownloadProgressPrinter {
public:
    enum class Style { Terminal, Lines };

    DownloadProgressPrinter(std::ostream&, Style);

    void update(const std::vector<DownloadProgressSample>&, std::chrono::steady_clock::time_point now);
    // Leaves the bars where they are and moves below them.
    void finish();

    static std::string formatBytes(std::int64_t);
    static std::string stateName(std::int32_t);

private:
    struct Track {
        std::int32_t state { -1 };
        bool givenUp { false };
        int failures { 0 };
        int tenth { -1 };
        std::int64_t lastBytes { 0 };
        std::chrono::steady_clock::time_point lastTime {};
        double speed { 0 }; // bytes per second, smoothed
    };

    std::string barLine(const DownloadProgressSample&, const Track&) const;
    static std::string shortError(const std::string&);
    static std::string retryText(const std::optional<std::chrono::seconds>&);

    std::ostream& m_out;
    const Style m_style;
    std::map<std::string, Track> m_tracks;
    std::size_t m_linesDrawn { 0 };
};

} // namespace kinora
