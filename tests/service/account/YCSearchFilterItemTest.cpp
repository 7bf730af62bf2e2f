/*
 * Checks the search filter table that YCSearchFilterItem builds: its three sections, the type,
 * title and value of each row in English, that the default selection is the first row of each
 * section in English and German, and which query parameters a selection yields. LanguageGuard
 * switches the shared language for one scope and sets it back to English on destruction, so an
 * assertion that leaves a test early still restores it.
 */
#include "service/YCSearchFilterItem.h"

#include "platform/foundation/LanguageSwitcher.h"

#include <gtest/gtest.h>

using kinora::YCSearchFilterItem;

namespace {

struct LanguageGuard {
    explicit LanguageGuard(const std::string& code) { platform::LanguageSwitcher::shared().setLanguage(code); }
    ~LanguageGuard() { platform::LanguageSwitcher::shared().setLanguage("en"); }
};

} // namespace

TEST(YCSearchFilterItem, TheTableInEnglish)
{
    LanguageGuard language("en");
    EXPECT_EQ(YCSearchFilterItem::filterSections(), (std::vector<std::string> { "Sort By", "Upload Date", "Duration" }));

    struct Row {
        std::string type, title, value;
    };
    // Rows of each section in display order; the Duration section's "All" row has an empty value.
    const std::vector<std::vector<Row>> expected {
        { { "Sort By", "Relevance", "relevance" }, { "Sort By", "Upload Date", "published" }, { "Sort By", "View Count", "viewCount" },
            { "Sort By", "Rating", "rating" } },
        { { "Upload Date", "All", "all_time" }, { "Upload Date", "Today", "today" }, { "Upload Date", "This Week", "this_week" },
            { "Upload Date", "This Month", "this_month" } },
        { { "Duration", "All", "" }, { "Duration", "< 4 minutes", "short" }, { "Duration", "4 ~ 20 minutes", "medium" },
            { "Duration", "> 20 minutes", "long" } },
    };
    const auto table = YCSearchFilterItem::filterItemsSelections();
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t section = 0; section < table.size(); ++section) {
        ASSERT_EQ(table[section].size(), expected[section].size());
        for (std::size_t row = 0; row < table[section].size(); ++row) {
            const auto& item = *table[section][row];
            const auto& want = expected[section][row];
            EXPECT_EQ(item.type(), want.type) << section << "/" << row;
            EXPECT_EQ(item.value(), want.value) << section << "/" << row;
            EXPECT_EQ(item.title(), want.title) << section << "/" << row;
        }
    }
}

TEST(YCSearchFilterItem, DefaultsAreTheFirstChoicesInEveryLanguage)
{
    // Titles change with the language, so the defaults are compared with the table of the same
    // language rather than with fixed strings.
    for (const char* code : { "en", "de" }) {
        LanguageGuard language(code);
        const auto sections = YCSearchFilterItem::filterSections();
        const auto table = YCSearchFilterItem::filterItemsSelections();
        const auto defaults = YCSearchFilterItem::defaultFilterItems();
        // Defaults are keyed by the localized section titles, one per section.
        ASSERT_EQ(defaults.size(), 3u) << code;
        for (std::size_t i = 0; i < sections.size(); ++i) {
            ASSERT_TRUE(defaults.contains(sections[i])) << code << " " << sections[i];
            // The filter screen marks the row whose title equals the chosen one.
            EXPECT_EQ(defaults.at(sections[i])->title(), table[i].front()->title()) << code;
            EXPECT_EQ(defaults.at(sections[i])->value(), table[i].front()->value()) << code;
        }
    }
}

TEST(YCSearchFilterItem, QueryParametersSendDurationOnlyWhenChosen)
{
    LanguageGuard language("en");
    auto selection = YCSearchFilterItem::defaultFilterItems();
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    // The default selection sends time=all_time and orderby=relevance. No duration pair is sent
    // for the Duration default, whose value is empty.
    EXPECT_EQ(YCSearchFilterItem::queryParameters(selection), (Parameters { { "time", "all_time" }, { "orderby", "relevance" } }));

    const auto table = YCSearchFilterItem::filterItemsSelections();
    // table[2][2] is the "4 ~ 20 minutes" row (medium) and table[1][1] is the "Today" row (today);
    // each replaces the selection's entry under its section type. The pairs come out as time,
    // orderby and then duration.
    selection[table[2][2]->type()] = table[2][2];
    selection[table[1][1]->type()] = table[1][1];
    EXPECT_EQ(YCSearchFilterItem::queryParameters(selection),
        (Parameters { { "time", "today" }, { "orderby", "relevance" }, { "duration", "medium" } }));
}
