/*
 * Checks how the retry schedule turns the bytes on disk after each failure into the wait before
 * the next attempt. The wait starts at five seconds, doubles while the byte count does not grow,
 * drops back to five seconds when it grows, and stops at ten minutes. Each case feeds its byte
 * counts in order to one schedule, so its state carries from one call to the next.
 */
#include "cache/DownloadRetrySchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace kinora::testing {
namespace {

using std::chrono::seconds;

// The bytes on disk after each failure, and the waits that must follow them.
struct ScheduleCase {
    const char* name;
    std::vector<std::int64_t> bytesAfterEachFailure;
    std::vector<seconds> waits;
};

// Printed by name, so a failing case names itself.
void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class DownloadRetryScheduleTest : public ::testing::TestWithParam<ScheduleCase> { };

TEST_P(DownloadRetryScheduleTest, WaitsFollowTheFailures)
{
    // One schedule per case, so the run of failures without progress starts from zero.
    DownloadRetrySchedule schedule;
    const auto& c = GetParam();
    std::vector<seconds> waits;
    for (const auto bytes : c.bytesAfterEachFailure)
        waits.push_back(std::chrono::duration_cast<seconds>(schedule.failed(bytes)));
    EXPECT_EQ(waits, c.waits);
}

INSTANTIATE_TEST_SUITE_P(Schedules, DownloadRetryScheduleTest,
    ::testing::Values(
        ScheduleCase { "FirstFailureWaitsFiveSeconds", { 0 }, { seconds(5) } },
        ScheduleCase { "WaitsDoubleWithoutProgress", { 0, 0, 0, 0 }, { seconds(5), seconds(10), seconds(20), seconds(40) } },
        ScheduleCase { "ProgressStartsOver", { 0, 0, 100, 100, 5000 }, { seconds(5), seconds(10), seconds(5), seconds(10), seconds(5) } },
        ScheduleCase { "FewerBytesIsNoProgress", { 500, 0, 0 }, { seconds(5), seconds(10), seconds(20) } },
        ScheduleCase { "TheWaitStopsAtTenMinutes", { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 },
            { seconds(5), seconds(10), seconds(20), seconds(40), seconds(80), seconds(160), seconds(320), seconds(600), seconds(600), seconds(600) } }),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return std::string(info.param.name); });

TEST(DownloadRetryScheduleLimits, ALongRunOfFailuresStaysAtTheLongestWait)
{
    // A million failures still give the longest wait, so the doubling is capped for large counts
    // too.
    EXPECT_EQ(DownloadRetrySchedule::waitAfter(1'000'000), DownloadRetrySchedule::kLongestWait);
    DownloadRetrySchedule schedule;
    for (int i = 0; i < 100; ++i)
        (void)schedule.failed(0);
    // The count keeps climbing after the wait has stopped growing.
    EXPECT_EQ(schedule.failuresWithoutProgress(), 100);
}

} // namespace
} // namespace kinora::testing
