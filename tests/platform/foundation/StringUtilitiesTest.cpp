/*
 * Tests the ASCII string helpers. Trimming drops whitespace at both ends but keeps inner
 * whitespace and non-ASCII bytes, and the trimmed view points into its argument. Lowercasing and
 * case-insensitive comparison change only ASCII letters.
 */
#include "platform/foundation/StringUtilities.h"

#include <gtest/gtest.h>

namespace platform::testing {
namespace {

struct TrimCase {
    const char* name;
    std::string_view text;
    std::string_view expected;
};

void PrintTo(const TrimCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrimmedTest : public ::testing::TestWithParam<TrimCase> { };

TEST_P(TrimmedTest, DropsWhiteSpaceAtBothEndsOnly)
{
    const auto& c = GetParam();
    EXPECT_EQ(trimmedView(c.text), c.expected);
    EXPECT_EQ(trimmed(c.text), c.expected);
}

// trimmedView and trimmed must agree on every case. The multi-byte sequences in NonAsciiKept are
// not ASCII whitespace and stay in place.
INSTANTIATE_TEST_SUITE_P(Texts, TrimmedTest,
    ::testing::Values(TrimCase { "Empty", "", "" }, TrimCase { "OnlySpace", " \t\r\n\v\f", "" }, TrimCase { "NothingToTrim", "a b", "a b" },
        TrimCase { "BothEnds", "\t a b \r\n", "a b" }, TrimCase { "InnerSpaceKept", "a \n b", "a \n b" },
        TrimCase { "NonAsciiKept", "\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0" }),
    [](const ::testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(StringUtilities, TrimmedViewPointsIntoItsArgument)
{
    const std::string text = "  abc  ";
    // The view starts two bytes in, just past the two leading spaces, inside the original buffer.
    EXPECT_EQ(trimmedView(text).data(), text.data() + 2);
}

TEST(StringUtilities, LowerCasesAsciiLettersOnly)
{
    // Only A to Z change, so the non-ASCII letters are left as they are and "Ä" and "ä" compare
    // unequal.
    EXPECT_EQ(asciiLowercased("Content-TYPE: ÄB"), "content-type: Äb");
    EXPECT_TRUE(equalsIgnoringAsciiCase("ETag", "etag"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("ETag", "etags"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("Ä", "ä"));
}

} // namespace
} // namespace platform::testing
