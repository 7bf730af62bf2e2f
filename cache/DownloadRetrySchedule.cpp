#include "cache/DownloadRetrySchedule.h"

#include <algorithm>

namespace kinora {

std::chrono::milliseconds DownloadRetrySchedule::failed(std::int64_t bytesOnDisk)
{
    m_failures = bytesOnDisk > m_bytesAtLastFailure ? 1 : m_failures + 1;
    m_bytesAtLastFailure = bytesOnDisk;
    return waitAfter(m_failures);
}

std::chrono::milliseconds DownloadRetrySchedule::waitAfter(int failures)
{
    auto wait = kFirstWait;
    // Doubling stops at the cap, so a long run of failures cannot overflow.
    for (int i = 1; i < failures && wait < kLongestWait; ++i)
        wait *= 2;
    return std::min(wait, kLongestWait);
}

} // namespace kinora
