#pragma once

#include <chrono>
#include <cstdint>

namespace kinora {

// How long the download manager waits before it tries a failed video again. A failure
// counts as progress when the partial file holds more bytes than after the failure before
// it, and progress starts the count anew; each failure in a row without a byte gained
// doubles the wait, from 5 seconds up to 10 minutes, so a video that cannot be downloaded
// does not hammer the service while one that gets a little further each time keeps its
// quick retries.
class DownloadRetrySchedule {
public:
    static constexpr std::chrono::milliseconds kFirstWait { std::chrono::seconds(5) };
    static constexpr std::chrono::milliseconds kLongestWait { std::chrono::minutes(10) };

    // Notes a failure after which the partial file holds `bytesOnDisk`; gives the wait
    // before the next attempt.
    std::chrono::milliseconds failed(std::int64_t bytesOnDisk);

    // Failures in a row without a byte gained, the latest included; 0 before any.
    int failuresWithoutProgress() const { return m_failures; }

    // The wait after the n-th failure in a row without progress (n from 1).
    static std::chrono::milliseconds waitAfter(int failures);

private:
    int m_failures { 0 };
    std::int64_t m_bytesAtLastFailure { -1 };
};

} // namespace kinora
