/*
 * Tests the property-list reader and writer. Values of every kind must survive a serialize and
 * parse round trip. Text the reader would refuse must also be refused by the writer, with a
 * message naming the problem. Nesting depth is bounded the same way on both sides, and malformed
 * documents or documents with external entities are refused or left unexpanded. The base64 and ISO
 * date helpers are checked at their edges.
 */
#include "platform/foundation/PropertyList.h"

#include "tests/support/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

TEST(PropertyList, RoundTripsEveryType)
{
    // The "big" entry is one more than 2^53, which a double cannot hold exactly. It compares equal
    // after the round trip only if integers stay 64-bit integers.
    const Value original(Dictionary {
        { "bool", true },
        { "false", false },
        { "int", std::int64_t { -42 } },
        { "big", std::int64_t { 9007199254740993 } },
        { "real", 2.5 },
        { "text", "Grüße <&> \"quoted\"" },
        { "data", Data { 0, 1, 2, 250, 255 } },
        { "date", *parseIsoDate("2026-12-11T17:28:02Z") },
        { "array", Array { 1, "two", Array {}, Dictionary {} } },
        { "nested", Dictionary { { "name", "Language_Auto" }, { "value", "" } } },
    });
    // serialize and parse return a result that converts to false on failure, and its error
    // description is streamed into the failure message.
    auto document = PropertyList::serialize(original);
    ASSERT_TRUE(document) << document.error().localizedDescription();
    auto parsed = PropertyList::parse(*document);
    ASSERT_TRUE(parsed) << parsed.error().localizedDescription();
    EXPECT_EQ(*parsed, original);
}

// One text to try, the name it prints under, and the words the writer's refusal must contain.
struct TextCase {
    const char* name;
    std::string text;
    // The words the refusal names; empty when the text is written and read back unchanged.
    const char* refusal;
};

// Printed by name, so a failing case names itself.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PropertyListText : public ::testing::TestWithParam<TextCase> { };

// Whatever the writer accepts, the reader reads back as it was; whatever the reader would
// refuse, the writer refuses, naming the character, as a string and as a key.
TEST_P(PropertyListText, WritesOnlyWhatItReadsBack)
{
    const auto& textCase = GetParam();
    // Each text is tried three ways: as a top-level string, as a dictionary key, and as a string
    // two levels deep. This checks keys and nested values as well as the top level.
    for (const Value& value : { Value(textCase.text), Value(Dictionary { { textCase.text, 1 } }), Value(Array { Dictionary { { "k", textCase.text } } }) }) {
        auto document = PropertyList::serialize(value);
        // checkValue, serialize and textProblem must agree: a value passes the check exactly when
        // it serializes, and the text has a problem exactly when serializing fails.
        EXPECT_EQ(PropertyList::checkValue(value).ok(), document.ok());
        EXPECT_EQ(PropertyList::textProblem(textCase.text).has_value(), !document.ok());
        // The refusal is an empty C string for accepted texts, so a zero first character selects
        // the round-trip branch.
        if (*textCase.refusal == 0) {
            ASSERT_TRUE(document) << document.error().localizedDescription();
            auto parsed = PropertyList::parse(*document);
            ASSERT_TRUE(parsed) << parsed.error().localizedDescription();
            EXPECT_EQ(*parsed, value);
            continue;
        }
        ASSERT_FALSE(document);
        EXPECT_NE(document.error().localizedDescription().find(textCase.refusal), std::string::npos) << document.error().localizedDescription();
        // The reader refuses the same text written out by hand.
        std::string escaped;
        // Only '<' is escaped. None of the refused texts contains '&', so the rest of the document
        // is well formed and the reader's refusal comes from the character under test.
        for (char c : textCase.text)
            escaped += c == '<' ? std::string("&lt;") : std::string(1, c);
        EXPECT_FALSE(PropertyList::parse("<plist><string>" + escaped + "</string></plist>"));
    }
}

// The first group must round-trip unchanged, and the rest must be refused with the given words.
// The offset is where the bad character starts: in StartOfHeading one byte "a" comes before it,
// giving byte 1.
INSTANTIATE_TEST_SUITE_P(Texts, PropertyListText,
    ::testing::Values(TextCase { "Plain", "Cache", "" }, TextCase { "TabLineFeed", "a\tb\nc", "" },
        TextCase { "CarriageReturn", "a\rb\r\nc", "" }, TextCase { "Delete", "a\x7F" "b", "" },
        TextCase { "C1Control", "a\xC2\x85" "b", "" }, TextCase { "Replacement", "\xEF\xBF\xBD", "" },
        TextCase { "LastPlane", "\xF4\x8F\xBF\xBF", "" }, TextCase { "Emoji", "\xF0\x9F\x8E\xAC", "" },
        TextCase { "MarkupCharacters", "<&>]]>\"'", "" },
        TextCase { "StartOfHeading", "a\x01" "b", "control character U+0001 at byte 1" },
        TextCase { "Nul", std::string("ab\0", 3), "control character U+0000 at byte 2" },
        TextCase { "UnitSeparator", "\x1F", "control character U+001F at byte 0" },
        TextCase { "FFFE", "x\xEF\xBF\xBE", "noncharacter U+FFFE at byte 1" },
        TextCase { "FFFF", "\xEF\xBF\xBF", "noncharacter U+FFFF at byte 0" },
        TextCase { "LoneSurrogate", "ab\xED\xA0\x80", "not valid UTF-8" },
        TextCase { "Latin1", "caf\xE9", "not valid UTF-8" },
        TextCase { "Overlong", "\xC0\xAF", "not valid UTF-8" },
        TextCase { "Truncated", "\xE2\x82", "not valid UTF-8" },
        TextCase { "BeyondUnicode", "\xF4\x90\x80\x80", "not valid UTF-8" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropertyList, WritesNestingOnlyAsDeepAsItReads)
{
    // The loop wraps the empty array arrays-1 times, so the value holds exactly "arrays" arrays.
    // 256 is the deepest the writer may accept and 257 the first it must refuse, and every
    // accepted document must parse again.
    for (const int arrays : { 200, 255, 256, 257, 300 }) {
        Value nested = Array {};
        for (int i = 1; i < arrays; ++i)
            nested = Array { nested };
        auto document = PropertyList::serialize(nested);
        EXPECT_EQ(document.ok(), arrays <= 256) << arrays;
        if (document) {
            EXPECT_TRUE(PropertyList::parse(*document)) << arrays;
        }
    }
}

TEST(PropertyList, RefusesMalformedDocuments)
{
    // Every case must be refused: empty input, non-markup, unpaired dictionary entries, numbers
    // and dates out of range or unreadable, bad base64, an unknown element, and a wrong, empty or
    // unclosed root.
    const char* cases[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>", // key without value
        "<plist><dict><string>x</string></dict></plist>", // value without key
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><real>x</real></plist>",
        "<plist><date>yesterday</date></plist>",
        // Outside what a Date holds (found by the property-list fuzzer): refused, not wrapped
        // round into another date.
        "<plist><date>0904-06-01T12:00:00Z</date></plist>",
        "<plist><date>9999-12-31T23:59:59Z</date></plist>",
        "<plist><data>@@@</data></plist>",
        "<plist><unknown/></plist>",
        "<notplist><string>x</string></notplist>",
        "<plist></plist>",
        "<plist><dict><key>a</key><string>x</string>", // truncated
    };
    for (const char* text : cases)
        EXPECT_FALSE(PropertyList::parse(text)) << text;
}

// The document declares an external entity naming a file in a temporary directory. Parsing may
// fail, but if it succeeds, the file's text must not appear in the string.
TEST(PropertyList, DoesNotExpandExternalEntities)
{
    kinora::testing::TemporaryDirectory directory;
    const auto secret = directory.path() / "secret.txt";
    std::ofstream(secret) << "TOP-SECRET";
    const std::string document = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" + secret.string()
        + "\">]><plist><string>&x;</string></plist>";
    auto parsed = PropertyList::parse(document);
    if (parsed) {
        EXPECT_EQ(parsed->stringValue().find("TOP-SECRET"), std::string::npos);
    }
}

// A thousand nested arrays, far past the 256 the writer allows, must be refused rather than
// parsed.
TEST(PropertyList, NestingIsBounded)
{
    std::string deep = "<plist>";
    for (int i = 0; i < 1000; ++i)
        deep += "<array>";
    for (int i = 0; i < 1000; ++i)
        deep += "</array>";
    deep += "</plist>";
    EXPECT_FALSE(PropertyList::parse(deep));
}

TEST(PropertyList, Base64AndDates)
{
    // Inputs of length 0 to 6 cover every padding case, since base64 encodes in groups of three
    // bytes.
    for (const std::string text : { "", "f", "fo", "foo", "foob", "fooba", "foobar" }) {
        const Data data(text.begin(), text.end());
        EXPECT_EQ(base64Decode(base64Encode(data)), data) << text;
    }
    EXPECT_EQ(base64Encode(Data { 'f', 'o', 'o', 'b' }), "Zm9vYg==");
    // Characters after the padding are refused.
    EXPECT_FALSE(base64Decode("Zm9v=x"));
    EXPECT_EQ(formatIsoDate(*parseIsoDate("2001-01-01T00:00:00Z")), "2001-01-01T00:00:00Z");
    // Only the Z suffix is accepted; a numeric offset is refused.
    EXPECT_FALSE(parseIsoDate("2001-01-01T00:00:00+02:00"));
    // The first and last years a Date holds whole.
    EXPECT_EQ(formatIsoDate(*parseIsoDate("1678-01-01T00:00:00Z")), "1678-01-01T00:00:00Z");
    EXPECT_EQ(formatIsoDate(*parseIsoDate("2261-12-31T23:59:59Z")), "2261-12-31T23:59:59Z");
    // Years just outside the range that a Date holds whole are refused.
    EXPECT_FALSE(parseIsoDate("1677-01-01T00:00:00Z"));
    EXPECT_FALSE(parseIsoDate("2263-01-01T00:00:00Z"));
}
