/*
 * Tests the search screen on both idioms. Each test of the main suite shows a fresh
 * YCSearchViewController and searches through its field or its delegate methods. It then reads
 * back the requests the test server recorded, decoding query parameters with UrlCoding. Filters
 * are picked by row in the filter table, whose sections set order, period and duration. A tablet
 * searches at once on a filter change, while a phone waits for Done. Further tests cover channel
 * search, suggestions while typing, the no-results label, opening results and video links.
 */
#include "core/Localized.h"
#include "core/YCApplication.h"
#include "platform/ui/Screen.h"
#include "service/YCSearchSuggestionService.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "tools/kinora-sim/UrlCoding.h"
#include "ui/browse/KNVideoPlaceholderViewController.h"
#include "ui/browse/YCChannelListDelegate.h"
#include "ui/browse/YCSearchFilterViewController.h"
#include "ui/browse/YCSearchSuggestionViewController.h"
#include "ui/browse/YCSearchViewController.h"
#include "ui/browse/YCSearchViewControlleriPad.h"
#include "ui/browse/YCSearchViewControlleriPhone.h"
#include "ui/browse/YCVideoListDelegate.h"

#include <algorithm>
#include <cctype>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class SearchScreenTest : public BrowseTest, public ::testing::WithParamInterface<UserInterfaceIdiom> {
protected:
    // Each test starts from a newly made and shown search screen for its idiom.
    void SetUp() override
    {
        open(GetParam());
        search = YCSearchViewController::make();
        show(search);
    }
    void TearDown() override
    {
        search.reset();
        BrowseTest::TearDown();
    }

    // A word the stand-in's catalogue has in its titles.
    std::string knownWord(std::size_t length = 4)
    {
        std::string title;
        server().withCatalogue([&](const sim::Catalogue& catalogue) { title = catalogue.videos().front().title; });
        std::string word;
        for (char c : title.substr(0, length))
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return word;
    }

    // Keeps only requests whose path equals the given one exactly. Parameters are read separately,
    // from the query string.
    std::vector<sim::RecordedRequest> searches(const std::string& path)
    {
        std::vector<sim::RecordedRequest> out;
        for (auto& request : server().requests())
            if (request.path == path)
                out.push_back(std::move(request));
        return out;
    }

    // Waits on the list in which the search screen shows its results.
    bool waitResults() { return waitLoaded(search->videoTableViewController()); }

    // Taps the inner text field first so it has focus before the keystrokes arrive.
    void typeInField(const std::string& text)
    {
        ASSERT_TRUE(driver().tap(search->searchField()->searchField()));
        driver().settle();
        driver().type(text);
        driver().settle();
    }

    // Sets the text and calls the search-button delegate method directly, as a press would, then
    // waits for results.
    void searchFor(const std::string& text)
    {
        search->searchField()->setText(text);
        search->searchBarSearchButtonClicked(*search->searchField());
        ASSERT_TRUE(waitResults());
    }

    // Chooses the row of a filter section, as a tap would.
    void chooseFilter(int section, int row)
    {
        auto filters = search->filterViewController();
        // view() is called first so the filter table exists before a selection is sent to it.
        filters->view();
        filters->didSelectRowAtIndexPath(*filters->tableView(), { section, row });
        driver().settle();
    }

    // The screen under test, made anew in each SetUp and released before the base teardown.
    std::shared_ptr<YCSearchViewController> search;
};

// A plain search sends one video request. q holds the text, the period is all_time, the order is
// relevance, and there is no duration parameter at all.
TEST_P(SearchScreenTest, ASearchAsksTheVideoFeedWithTheDefaultFilters)
{
    const auto word = knownWord();
    searchFor(word);
    const auto sent = searches("/feeds/api/videos");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sim::UrlCoding::value(sent[0].query, "q"), word);
    EXPECT_EQ(sim::UrlCoding::value(sent[0].query, "time"), "all_time");
    EXPECT_EQ(sim::UrlCoding::value(sent[0].query, "orderby"), "relevance");
    EXPECT_EQ(sent[0].query.find("duration="), std::string::npos);
    EXPECT_GT(rows(*search->videoTableViewController()), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<YCVideoListDelegate>(search->videoTableViewController()->delegate()));
    EXPECT_TRUE(search->filterButton()->enabled());
}

TEST_P(SearchScreenTest, EmptyOrBlankTextNeverSearches)
{
    // Neither an empty string nor whitespace alone reaches the server, and the filter button stays
    // off.
    for (const std::string text : { "", "   ", "\t\n" }) {
        search->searchField()->setText(text);
        search->searchBarSearchButtonClicked(*search->searchField());
        driver().settle();
    }
    EXPECT_TRUE(searches("/feeds/api/videos").empty());
    EXPECT_FALSE(search->filterButton()->enabled());
}

TEST_P(SearchScreenTest, ChosenFiltersBecomeQueryParameters)
{
    // choices are rows picked in order. expected lists parameters that must carry those values.
    // duration says whether a duration parameter may appear at all.
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> choices; // section, row
        std::vector<std::pair<std::string, std::string>> expected;
        bool duration;
    };
    // The expectations map the sections as follows: section 0 sets orderby (row 2 gives
    // viewCount), section 1 sets time (row 1 gives today), and section 2 sets duration (row 2
    // gives medium). Choosing row 0 of duration again drops the parameter.
    const std::vector<Case> cases {
        { "duration medium", { { 2, 2 } }, { { "duration", "medium" }, { "orderby", "relevance" }, { "time", "all_time" } }, true },
        { "order and period", { { 0, 2 }, { 1, 1 } }, { { "orderby", "viewCount" }, { "time", "today" } }, false },
        { "duration back to all", { { 2, 3 }, { 2, 0 } }, { { "orderby", "relevance" } }, false },
    };
    const auto word = knownWord();
    for (const auto& c : cases) {
        // Without text, choosing a filter searches nothing (a tablet searches at once on a
        // change): only the search below reaches the server, so its request is the last.
        search->searchField()->setText("");
        search->resetFilters();
        // Clearing the record leaves only this case's requests in it.
        server().clearRequests();
        for (const auto& [section, row] : c.choices)
            chooseFilter(section, row);
        search->searchField()->setText(word);
        search->search();
        ASSERT_TRUE(waitResults()) << c.name;
        const auto sent = searches("/feeds/api/videos");
        ASSERT_FALSE(sent.empty()) << c.name;
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(sim::UrlCoding::value(sent.back().query, name), value) << c.name << ": " << name;
        EXPECT_EQ(sent.back().query.find("duration=") != std::string::npos, c.duration) << c.name;
    }
}

// Re-choosing the checked default (0, 0) is no change. Choosing (0, 3) moves the check and marks a
// change.
TEST_P(SearchScreenTest, TappingTheChosenFilterChangesNothing)
{
    auto filters = search->filterViewController();
    chooseFilter(0, 0);
    EXPECT_FALSE(filters->hasChange());
    EXPECT_TRUE(filters->shouldCheckCellAtIndexPath({ 0, 0 }));
    chooseFilter(0, 3);
    EXPECT_TRUE(filters->hasChange());
    EXPECT_FALSE(filters->shouldCheckCellAtIndexPath({ 0, 0 }));
    EXPECT_TRUE(filters->shouldCheckCellAtIndexPath({ 0, 3 }));
    // The other sections keep their defaults.
    EXPECT_TRUE(filters->shouldCheckCellAtIndexPath({ 1, 0 }));
    EXPECT_TRUE(filters->shouldCheckCellAtIndexPath({ 2, 0 }));
}

// Runs a video search with a non-default order, then a channel search, then videos again.
TEST_P(SearchScreenTest, SwitchingToChannelsSearchesChannelsAndBackSearchesVideosWithDefaults)
{
    const auto word = knownWord(3);
    searchFor(word);
    chooseFilter(0, 1);
    // A tablet searches at once on a filter change.
    ASSERT_TRUE(waitResults());
    // From here on, only the requests of the two segment switches are counted.
    server().clearRequests();
    auto control = search->resultTypeControl();
    control->setSelectedSegmentIndex(YCSearchViewController::kChannelsSegment);
    search->onSegmentControllValueChanged();
    ASSERT_TRUE(waitResults());
    auto channels = searches("/feeds/api/channels");
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(sim::UrlCoding::value(channels[0].query, "q"), word);
    // A channel search carries the text but no order, and the filter button is off.
    EXPECT_EQ(channels[0].query.find("orderby="), std::string::npos);
    EXPECT_FALSE(search->filterButton()->enabled());
    EXPECT_TRUE(std::dynamic_pointer_cast<YCChannelListDelegate>(search->videoTableViewController()->delegate()));

    control->setSelectedSegmentIndex(YCSearchViewController::kVideosSegment);
    search->onSegmentControllValueChanged();
    ASSERT_TRUE(waitResults());
    // Back on videos the order is relevance again, so the earlier (0, 1) choice is not carried
    // over.
    const auto videos = searches("/feeds/api/videos");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(sim::UrlCoding::value(videos[0].query, "orderby"), "relevance");
    EXPECT_TRUE(search->filterButton()->enabled());
}

// Typing after a search empties the results, turns filters off and shows the mask. After two more
// letters, the suggestions shown must be the ones for all three letters, not an older answer for
// the first one.
TEST_P(SearchScreenTest, TypingClearsTheResultsAndShowsTheNewestSuggestions)
{
    const auto word = knownWord(4);
    searchFor(word);
    ASSERT_GT(rows(*search->videoTableViewController()), 0);
    search->searchField()->setText("");
    typeInField(word.substr(0, 1));
    EXPECT_EQ(rows(*search->videoTableViewController()), 0);
    EXPECT_FALSE(search->filterButton()->enabled());
    EXPECT_TRUE(search->searchMask()->isHidden() == false);
    driver().type(word.substr(1, 2));
    // Waits until no suggestion fetch is in flight and some suggestions are shown, then drains the
    // main loop so the last answer is applied.
    ASSERT_TRUE(waitFor([&] {
        const auto& shown = search->suggestionViewController()->suggestions();
        return YCSearchSuggestionService::fetchesInFlight() == 0 && !shown.empty();
    }));
    env->app.mainLoop().runUntilIdle();
    const std::string typed = search->searchField()->text();
    EXPECT_EQ(typed, word.substr(0, 3));
    // Each shown suggestion must contain the three typed letters.
    for (const auto& suggestion : search->suggestionViewController()->suggestions())
        EXPECT_NE(suggestion.find(typed), std::string::npos) << suggestion << " for " << typed;
    EXPECT_TRUE(driver().isOnScreen(search->suggestionViewController()->tableView()));
}

// Tapping the first suggestion fills the field with it, ends editing, hides the mask and sends one
// search with it as q.
TEST_P(SearchScreenTest, ASuggestionTappedBecomesTheSearch)
{
    const auto word = knownWord(3);
    typeInField(word);
    ASSERT_TRUE(waitFor([&] { return !search->suggestionViewController()->suggestions().empty(); }));
    const auto chosen = search->suggestionViewController()->suggestions().front();
    auto cell = search->suggestionViewController()->tableView()->cellForRowAtIndexPath({ 0, 0 });
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver().tap(cell));
    ASSERT_TRUE(waitResults());
    EXPECT_EQ(search->searchField()->text(), chosen);
    EXPECT_FALSE(search->searchField()->searchField()->isEditing());
    EXPECT_TRUE(search->searchMask()->isHidden());
    const auto sent = searches("/feeds/api/videos");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sim::UrlCoding::value(sent[0].query, "q"), chosen);
}

// Text that matches nothing gives zero rows and No_Results. Then a real search's first row, when
// selected, pushes the placeholder screen for that entry.
TEST_P(SearchScreenTest, NoMatchShowsNoResultsAndAResultOpensItsVideo)
{
    searchFor("qqqqzzzzxxxx");
    auto list = search->videoTableViewController();
    EXPECT_EQ(rows(*list), 0);
    EXPECT_FALSE(list->infoLabel()->isHidden());
    EXPECT_EQ(list->infoLabel()->text(), localized("No_Results"));

    searchFor(knownWord());
    ASSERT_GT(rows(*list), 0);
    const auto entry = list->entryAtIndex(0);
    list->selectAtIndexPath({ 0, 0 });
    driver().finishAnimations();
    auto placeholder = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(driver().navigationStack().back());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->request().video, entry);
}

// Opening a short video link pushes the placeholder screen over the search screen, two screens in
// all. Its id comes from the link's path, without the time parameter.
TEST_P(SearchScreenTest, AVideoLinkPushesItsVideo)
{
    ASSERT_TRUE(YCApplication::shared().openURL("https://youtu.be/abcdefghijk?t=10"));
    driver().finishAnimations();
    const auto stack = driver().navigationStack();
    ASSERT_EQ(stack.size(), 2u);
    auto placeholder = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(stack.back());
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->request().videoID, "abcdefghijk");
}

// Names the instances Phone and Tablet.
INSTANTIATE_TEST_SUITE_P(Devices, SearchScreenTest, ::testing::Values(UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad),
    [](const ::testing::TestParamInfo<UserInterfaceIdiom>& info) { return info.param == UserInterfaceIdiom::Pad ? "Tablet" : "Phone"; });

// Where the two devices differ: when a filter change searches.
class SearchFiltersByDeviceTest : public BrowseTest { };

// Runs the tablet first, then the phone. On the tablet, a row chosen in the filter panel searches
// at once and typing closes the panel. On the phone, Done closes the shade and searches only after
// a change; section 1 row 2 is sent as time this_week.
TEST_F(SearchFiltersByDeviceTest, TheTabletSearchesAtEachChangeThePhoneWhenTheShadeClosesAfterAChange)
{
    for (const auto idiom : { UserInterfaceIdiom::Pad, UserInterfaceIdiom::Phone }) {
        open(idiom);
        auto search = YCSearchViewController::make();
        show(search);
        search->searchField()->setText("zz");
        search->search();
        ASSERT_TRUE(waitLoaded(search->videoTableViewController()));
        // Only requests caused by the filter steps below are counted.
        server().clearRequests();
        auto filters = search->filterViewController();
        // A tablet gets the iPad subclass with its filter panel; otherwise the screen must be the
        // iPhone subclass with its shade.
        if (auto pad = std::dynamic_pointer_cast<YCSearchViewControlleriPad>(search)) {
            search->didtapOnFilterButton();
            driver().finishAnimations();
            EXPECT_TRUE(pad->filterEnabled());
            EXPECT_TRUE(driver().isOnScreen(filters->tableView()));
            filters->didSelectRowAtIndexPath(*filters->tableView(), { 1, 2 });
            ASSERT_TRUE(waitLoaded(search->videoTableViewController()));
            EXPECT_EQ(feedRequests("/feeds/api/videos").size(), 1u);
            // Typing closes the panel.
            search->textDidChange(*search->searchField(), "zzz");
            driver().finishAnimations();
            EXPECT_FALSE(pad->filterEnabled());
        } else {
            auto phone = std::dynamic_pointer_cast<YCSearchViewControlleriPhone>(search);
            ASSERT_TRUE(phone);
            // Done without a change does not search.
            phone->setFilterOpen(true, false);
            // While the shade is open, the right bar button is the filters' Done button. Once it
            // closes, the title view is the search field again.
            EXPECT_EQ(search->navigationItem()->rightBarButtonItem(), filters->doneButton());
            filters->didTapDoneButton();
            driver().finishAnimations();
            EXPECT_FALSE(phone->filterOpen());
            EXPECT_TRUE(feedRequests("/feeds/api/videos").empty());
            EXPECT_EQ(search->navigationItem()->titleView(), search->searchField());
            // A change searches once Done closes the shade.
            ASSERT_TRUE(driver().tap(phone->filterRing()));
            driver().finishAnimations();
            EXPECT_TRUE(phone->filterOpen());
            filters->didSelectRowAtIndexPath(*filters->tableView(), { 1, 2 });
            driver().settle();
            EXPECT_TRUE(feedRequests("/feeds/api/videos").empty());
            filters->doneButton()->performAction();
            ASSERT_TRUE(waitLoaded(search->videoTableViewController()));
            EXPECT_FALSE(phone->filterOpen());
            const auto sent = feedRequests("/feeds/api/videos");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sim::UrlCoding::value(sent[0].query, "time"), "this_week");
        }
        TearDown();
    }
}

} // namespace
