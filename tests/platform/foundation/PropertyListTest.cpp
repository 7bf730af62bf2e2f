#include "platform/foundation/PropertyList.h"

#include "tests/support/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

TEST(PropertyList, RoundTripsEveryType)
{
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
    auto parsed = PropertyList::parse(PropertyList::serialize(original));
    ASSERT_TRUE(parsed) << parsed.error().localizedDescription();
    EXPECT_EQ(*parsed, original);
}

TEST(PropertyList, RefusesMalformedDocuments)
{
    const char* cases[] = {
        "",
        "not xml",
        "<plist><dict><key>a</key></dict></plist>", // key without value
        "<plist><dict><string>x</string></dict></plist>", // value without key
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><real>x</real></plist>",
        "<plist><date>yesterday</date></plist>",
        "<plist><data>@@@</data></plist>",
        "<plist><unknown/></plist>",
        "<notplist><string>x</string></notplist>",
        "<plist></plist>",
        "<plist><dict><key>a</key><string>x</string>", // truncated
    };
    for (const char* text : cases)
        EXPECT_FALSE(PropertyList::parse(text)) << text;
}

TEST(PropertyList, DoesNotExpandExternalEntities)
{
    kinora::testing::TemporaryDirectory directory;
    const auto secret = directory.path() / "secret.txt";
    std::ofstream(secret) << "TOP-SECRET";
    const std::string document = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" + secret.string()
        + "\">]><plist><string>&x;</string></plist>";
    auto parsed = PropertyList::parse(document);
    if (parsed)
        EXPECT_EQ(parsed->stringValue().find("TOP-SECRET"), std::string::npos);
}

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
    for (const std::string text : { "", "f", "fo", "foo", "foob", "fooba", "foobar" }) {
        const Data data(text.begin(), text.end());
        EXPECT_EQ(base64Decode(base64Encode(data)), data) << text;
    }
    EXPECT_EQ(base64Encode(Data { 'f', 'o', 'o', 'b' }), "Zm9vYg==");
    EXPECT_FALSE(base64Decode("Zm9v=x"));
    EXPECT_EQ(formatIsoDate(*parseIsoDate("2001-01-01T00:00:00Z")), "2001-01-01T00:00:00Z");
    EXPECT_FALSE(parseIsoDate("2001-01-01T00:00:00+02:00"));
}
