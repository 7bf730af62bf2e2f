/*
 * Tests the reader for gettext-style message files: entries, continued lines, escapes, contexts,
 * plural forms and untranslated entries. It also checks that malformed files are refused and that
 * the shipped English and German tables offer the same keys.
 */
#include "platform/foundation/StringTable.h"

#include "platform/foundation/Directories.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(StringTable, ParsesEntriesContinuationsEscapesAndSkipsUntranslated)
{
    const char* po = R"(# comment
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"

#. Title of a screen
msgid "Region"
msgstr "Region"

msgid "Share_App_Message"
msgstr "Check out %@, "
"a \"great\" app!\n"

msgctxt "menu"
msgid "Open"
msgstr "Öffnen"

msgid "Untranslated"
msgstr ""

msgid "Plural"
msgid_plural "Plurals"
msgstr[0] "one"
msgstr[1] "many"
)";
    // The header entry with an empty msgid is not a lookup entry. Continued strings are joined
    // with their escapes decoded, and a context does not change the key. An empty msgstr counts as
    // untranslated, and a plural entry yields its first form.
    auto table = StringTable::parse(po);
    ASSERT_TRUE(table) << table.error().localizedDescription();
    EXPECT_EQ(table->lookup("Region"), "Region");
    EXPECT_EQ(table->lookup("Share_App_Message"), "Check out %@, a \"great\" app!\n");
    EXPECT_EQ(table->lookup("Open"), "Öffnen");
    EXPECT_EQ(table->lookup("Untranslated"), std::nullopt);
    EXPECT_EQ(table->lookup("Plural"), "one");
    EXPECT_EQ(table->lookup(""), std::nullopt);
}

TEST(StringTable, RefusesMalformedFiles)
{
    // Each must be refused: an unterminated quote, a string with no keyword before it, an unknown
    // keyword, and a keyword without a quoted string.
    for (const char* po : { "msgid \"unterminated\nmsgstr \"\"", "\"orphan string\"", "bogus \"x\"", "msgid x" })
        EXPECT_FALSE(StringTable::parse(po)) << po;
}

// The shipped tables must offer the same keys, so switching never shows a bare key.
TEST(StringTable, ShippedLanguagesHaveTheSameKeys)
{
    auto english = StringTable::readFile(resourceDirectory() / "en.lproj" / "Localizable.po");
    auto german = StringTable::readFile(resourceDirectory() / "de.lproj" / "Localizable.po");
    ASSERT_TRUE(english);
    ASSERT_TRUE(german);
    std::vector<std::string> englishKeys, germanKeys;
    for (const auto& [key, text] : english->strings())
        englishKeys.push_back(key);
    for (const auto& [key, text] : german->strings())
        germanKeys.push_back(key);
    // The keys are compared as vectors, so they must match in the order strings() yields them, not
    // only as sets.
    EXPECT_EQ(englishKeys, germanKeys);
    EXPECT_FALSE(englishKeys.empty());
}
