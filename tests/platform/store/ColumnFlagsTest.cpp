#include "platform/store/ColumnFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace kinora::testing {
namespace {

struct ColumnFlagsCase {
    const char* name;
    std::size_t count;
    std::vector<std::size_t> raised;
};

void PrintTo(const ColumnFlagsCase& c, std::ostream* out) { *out << c.name; }

// Either side of the inline word's end, and well past it.
const ColumnFlagsCase kColumnFlagsCases[] = {
    { "One", 1, { 0 } },
    { "LastInline", 64, { 0, 63 } },
    { "FirstOnTheHeap", 65, { 64 } },
    { "BothSides", 130, { 1, 63, 64, 129 } },
    { "OnlyTheHeapPart", 130, { 100 } },
};

class ColumnFlagsTest : public ::testing::TestWithParam<ColumnFlagsCase> { };

TEST_P(ColumnFlagsTest, EachFlagIsItsOwn)
{
    const auto& test = GetParam();
    ColumnFlags flags(test.count);
    EXPECT_EQ(flags.size(), test.count);
    EXPECT_FALSE(flags.any());
    for (std::size_t index : test.raised)
        flags.set(index);
    EXPECT_TRUE(flags.any());
    for (std::size_t i = 0; i < test.count; ++i) {
        const bool raised = std::find(test.raised.begin(), test.raised.end(), i) != test.raised.end();
        EXPECT_EQ(flags[i], raised) << "flag " << i;
    }

    ColumnFlags copy = flags;
    flags.clear();
    EXPECT_FALSE(flags.any());
    for (std::size_t i = 0; i < test.count; ++i)
        EXPECT_FALSE(flags[i]) << "flag " << i;
    EXPECT_TRUE(copy.any()) << "a copy keeps its own flags";
}

INSTANTIATE_TEST_SUITE_P(Counts, ColumnFlagsTest, ::testing::ValuesIn(kColumnFlagsCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kinora::testing
