/*
 * Writes en and de Localizable.po tables under code.lproj folders in a temporary directory. It
 * empties LANGUAGE, LC_ALL and LC_MESSAGES, so LANG alone sets the device language. The tests then
 * check switching, fallback and the preferred-language list.
 */
#include "platform/foundation/LanguageSwitcher.h"

#include "tests/support/TemporaryDirectory.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace platform;

class LanguageSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        write("en", "msgid \"Hello\"\nmsgstr \"Hello\"\nmsgid \"OnlyEnglish\"\nmsgstr \"Only in English\"\n");
        write("de", "msgid \"Hello\"\nmsgstr \"Hallo\"\n");
        ::setenv("LANGUAGE", "", 1);
        ::setenv("LC_ALL", "", 1);
        ::setenv("LC_MESSAGES", "", 1);
        ::setenv("LANG", "C.UTF-8", 1);
    }
    void write(const std::string& code, const std::string& po)
    {
        std::filesystem::create_directories(resources.path() / (code + ".lproj"));
        std::ofstream(resources.path() / (code + ".lproj") / "Localizable.po") << po;
    }
    kinora::testing::TemporaryDirectory resources;
};

TEST_F(LanguageSwitcherTest, SwitchesTablesAndFallsBack)
{
    LanguageSwitcher switcher(resources.path());
    // With LANG at C.UTF-8 the device language resolves to the en table.
    EXPECT_EQ(switcher.currentCode(), "en");
    EXPECT_EQ(switcher.localizedString("Hello"), "Hello");

    switcher.setLanguage("de");
    EXPECT_EQ(switcher.currentCode(), "de");
    EXPECT_EQ(switcher.localizedString("Hello"), "Hallo");
    // A key missing from de is looked up in the en table; a key missing from both returns the key
    // itself.
    EXPECT_EQ(switcher.localizedString("OnlyEnglish"), "Only in English");
    EXPECT_EQ(switcher.localizedString("Missing_Key"), "Missing_Key");

    // A code without a table falls back to the device language.
    switcher.setLanguage("fr"); // no table: the device language
    EXPECT_EQ(switcher.currentCode(), "en");
    // A code containing a path does not select any table and also falls back.
    switcher.setLanguage("../de");
    EXPECT_EQ(switcher.currentCode(), "en");
}

TEST_F(LanguageSwitcherTest, DeviceLanguageComesFromTheEnvironment)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    LanguageSwitcher switcher(resources.path());
    EXPECT_EQ(switcher.currentCode(), "de");
    switcher.setLanguage("en");
    switcher.resetToDevice();
    EXPECT_EQ(switcher.localizedString("Hello"), "Hallo");

    ::setenv("LANGUAGE", "pt_BR:fr", 1);
    // LANGUAGE's colon-separated list comes first, then LANG. Underscores become hyphens and the
    // encoding is dropped.
    EXPECT_EQ(LanguageSwitcher::preferredLanguages(), (std::vector<std::string> { "pt-BR", "fr", "de-DE" }));
}
