#include "tests/platform/store/TestModel.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace kinora::testing {
namespace {

// Rows whose values meet every rule of the sort order: none first, numbers by value (even
// past a double's precision), dates before 1970 and to the microsecond, strings bytewise
// (capitals before small letters, accents after both), and ties broken by key.
struct Row {
    const char* label; // the author, to name the row in expectations
    std::optional<std::string> title;
    std::optional<std::int64_t> lastModifiedMicroseconds;
    std::int64_t size;
    double rating;
    int state;
    bool watched;
};

// Inserted in this order, so key order is no sorted order.
const Row kRows[] = {
    { "r0", "b", 1'000'000, 9'007'199'254'740'993, 2.5, 1, true },
    { "r1", "a", std::nullopt, 9'007'199'254'740'992, -1.0, 2, false },
    { "r2", "é", -5'000'000, -7, 2.5, 1, false },
    { "r3", std::nullopt, 1'000'000, 0, 0.0, 2, true },
    { "r4", "B", 1'000'001, 9'007'199'254'740'993, 10.0, 1, false },
    { "r5", "", -5'000'000, 3, -1.0, 3, true },
    { "r6", "a", 2'000'000, -7, 2.5, 2, false },
};

struct FetchOrderCase {
    const char* name;
    std::vector<SortDescriptor> sort;
    std::vector<std::string> expected;
};

void PrintTo(const FetchOrderCase& c, std::ostream* out) { *out << c.name; }

const FetchOrderCase kFetchOrderCases[] = {
    { "TitleAscending", { { "title", SortOrder::Ascending } }, { "r3", "r5", "r4", "r1", "r6", "r0", "r2" } },
    { "TitleDescending", { { "title", SortOrder::Descending } }, { "r2", "r0", "r1", "r6", "r4", "r5", "r3" } },
    { "LastModifiedDescending", { { "lastModified", SortOrder::Descending } }, { "r6", "r4", "r0", "r3", "r2", "r5", "r1" } },
    { "LastModifiedAscending", { { "lastModified", SortOrder::Ascending } }, { "r1", "r2", "r5", "r0", "r3", "r4", "r6" } },
    { "SizePastDoublePrecision", { { "size", SortOrder::Ascending } }, { "r2", "r6", "r3", "r5", "r1", "r0", "r4" } },
    { "RatingDescending", { { "rating", SortOrder::Descending } }, { "r4", "r0", "r2", "r6", "r3", "r1", "r5" } },
    { "WatchedThenTitle", { { "watched", SortOrder::Descending }, { "title", SortOrder::Ascending } }, { "r3", "r5", "r0", "r4", "r1", "r6", "r2" } },
    { "StateDescendingThenRating", { { "state", SortOrder::Descending }, { "rating", SortOrder::Ascending } },
        { "r5", "r1", "r3", "r6", "r0", "r2", "r4" } },
};

class FetchOrderTest : public ::testing::TestWithParam<FetchOrderCase> {
protected:
    static std::vector<std::string> labels(const std::vector<std::shared_ptr<ManagedObject>>& objects)
    {
        std::vector<std::string> result;
        for (const auto& object : objects)
            result.push_back(object->valueForKey("author").stringValue());
        return result;
    }

    AppEnvironment m_env;
};

// Every fetch orders the same way whether or not it has a limit, and whether the rows
// come fresh from the file or are already loaded.
TEST_P(FetchOrderTest, FetchesOrderAsSorted)
{
    const auto path = m_env.home() / "order.sqlite";
    {
        auto writer = openTestStore(path);
        ASSERT_TRUE(writer.context);
        for (const Row& row : kRows) {
            auto video = writer.context->insertNewObject("Video");
            ASSERT_TRUE(video->setValueForKey("author", Value(row.label)).ok());
            if (row.title) {
                ASSERT_TRUE(video->setValueForKey("title", Value(*row.title)).ok());
            }
            if (row.lastModifiedMicroseconds) {
                ASSERT_TRUE(video->setValueForKey("lastModified", Value(Date(std::chrono::microseconds(*row.lastModifiedMicroseconds)))).ok());
            }
            ASSERT_TRUE(video->setValueForKey("size", Value(row.size)).ok());
            ASSERT_TRUE(video->setValueForKey("rating", Value(row.rating)).ok());
            ASSERT_TRUE(video->setValueForKey("state", Value(row.state)).ok());
            ASSERT_TRUE(video->setValueForKey("watched", Value(row.watched)).ok());
        }
        ASSERT_TRUE(writer.context->save().ok());
    }

    const FetchOrderCase& test = GetParam();
    auto open = openTestStore(path);
    ASSERT_TRUE(open.context);
    auto whole = open.context->executeFetchRequest({ "Video", std::nullopt, test.sort });
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(labels(*whole), test.expected) << "fresh from the file";

    auto again = open.context->executeFetchRequest({ "Video", std::nullopt, test.sort });
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(labels(*again), test.expected) << "already loaded";

    auto limited = openTestStore(path);
    ASSERT_TRUE(limited.context);
    auto all = limited.context->executeFetchRequest({ "Video", std::nullopt, test.sort, std::size(kRows) });
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(labels(*all), test.expected) << "with a limit that takes every row";
    auto first = limited.context->executeFetchRequest({ "Video", std::nullopt, test.sort, 3 });
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(labels(*first), std::vector<std::string>(test.expected.begin(), test.expected.begin() + 3)) << "with a limit";
}

INSTANTIATE_TEST_SUITE_P(Sorts, FetchOrderTest, ::testing::ValuesIn(kFetchOrderCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kinora::testing
