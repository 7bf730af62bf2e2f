/*
 * Tests the video list screen on a fixture built on BrowseTest. Each test opens the app as a phone
 * or a tablet and shows a list that YCBaseTableFactory makes for a feed of the test server. It
 * waits for loads, then checks rows, labels, the footer and the requests the server recorded.
 * Holding answers on the server and releasing them later lets a test catch the list while a page
 * is on its way. Parameterized suites cover scrolling per device and preference, feeds that answer
 * without entries, and deleting per device and grant. The like and dislike rating is tested on its
 * own, without a screen.
 */
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/ui/AlertView.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "ui/browse/KNVideoPlaceholderViewController.h"
#include "ui/browse/YCBaseCollectionViewController.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCBaseTableViewController.h"
#include "ui/browse/YCVideoListDelegate.h"
#include "ui/browse/YCVideoTableViewCell.h"
#include "ui/browse/YZCollectionViewCell.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

// Path of the chart feed most tests load. As the tests below assert, its first page holds 24 rows
// at the default page size, and the whole chart holds 200 videos.
constexpr const char* kTopRated = "/feeds/api/standardfeeds/top_rated";

// Helpers to show a feed's list and reach its table form. The factory's list may be a table or a
// grid, so table() can yield null.
class ListScreenTest : public BrowseTest {
protected:
    // The first appearance starts the load, so callers wait with waitLoaded before reading rows.
    // editable is passed to the factory; the delete and edit-button tests need it.
    std::shared_ptr<YCBaseListViewController> showList(const std::string& path, bool editable = false)
    {
        auto list = YCBaseTableFactory::videoListViewControllerWithURL(feedUrl(path), editable);
        show(list);
        return list;
    }
    // Null when the list is not a table, as with the grid the delete test handles on its own.
    static std::shared_ptr<YCBaseTableViewController> table(const std::shared_ptr<YCBaseListViewController>& list)
    {
        return std::dynamic_pointer_cast<YCBaseTableViewController>(list);
    }
    // Scrolls the list to the end of its content, as a person would.
    static void scrollToEnd(YCBaseListViewController& list)
    {
        auto& scroll = list.listView()->scrollView();
        // Layout comes first so the content size, and with it the maximum offset, is current
        // before the jump.
        scroll.layoutIfNeeded();
        scroll.setContentOffset(scroll.maximumContentOffset());
    }
};

// Holds every chart answer so the loading state can be seen, then hides and shows the list while
// the answer is held. After release, both appearances together must have caused only one request.
TEST_F(ListScreenTest, TheFirstAppearanceShowsLoadingAndAsksForThePageOnce)
{
    open(UserInterfaceIdiom::Phone);
    server().holdAnswers("/feeds/api/standardfeeds");
    auto list = showList(kTopRated);
    // Waits until the single first-page request is parked on the server.
    ASSERT_TRUE(waitHeld(1));
    EXPECT_TRUE(driver().isOnScreen(list->loadingLabel()));
    EXPECT_EQ(list->loadingLabel()->text(), localized("Loading..."));
    EXPECT_TRUE(list->spinner()->isAnimating());
    EXPECT_FALSE(driver().isOnScreen(list->infoLabel()));

    // Appearing again while the page is on its way asks for nothing more.
    list->beginAppearanceTransition(false, false);
    list->endAppearanceTransition();
    // The false-then-true pair mimics leaving the screen and coming back to it.
    list->beginAppearanceTransition(true, false);
    list->endAppearanceTransition();
    server().releaseHeldAnswers();
    ASSERT_TRUE(waitLoaded(list));
    EXPECT_EQ(feedRequests(kTopRated).size(), 1u);
    EXPECT_EQ(rows(*list), YCYoutubeService::kDefaultPageSize);
    // Once the page is in, the load indicator is gone as well.
    EXPECT_FALSE(driver().isOnScreen(list->indicatorView()));
}

// One device and preference combination. scrollLoads is whether reaching the end must fetch a
// second page.
struct ScrollCase {
    std::string name;
    UserInterfaceIdiom idiom;
    bool autoLoadMore;
    bool scrollLoads;
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const ScrollCase& c, std::ostream* out) { *out << c.name; }

class ScrollLoadsMoreTest : public ListScreenTest, public ::testing::WithParamInterface<ScrollCase> { };

TEST_P(ScrollLoadsMoreTest, ScrollingToTheEndLoadsTheNextPageWhereTheDeviceAndPreferenceSaySo)
{
    open(GetParam().idiom);
    // setBool takes the value first and the key second.
    Preferences::setBool(GetParam().autoLoadMore, keys::kAutoLoadMore);
    auto list = showList(kTopRated);
    ASSERT_TRUE(waitLoaded(list));
    // One default page is 24 rows; a second page makes 48.
    ASSERT_EQ(rows(*list), 24);
    scrollToEnd(*list);
    ASSERT_TRUE(waitLoaded(list));
    // PhoneWithAutoLoad expects 2 requests and 48 rows, and PhoneWithoutAutoLoad expects 1 request
    // and 24 rows. The tablet case loads on scroll although its preference is off.
    EXPECT_EQ(feedRequests(kTopRated).size(), GetParam().scrollLoads ? 2u : 1u);
    EXPECT_EQ(rows(*list), GetParam().scrollLoads ? 48 : 24);
    // Only a table list has the load-more footer. The button is tried only in the case where the
    // scroll left a page unfetched.
    if (auto tableList = table(list); tableList && !GetParam().scrollLoads) {
        // The footer's button still loads the next page.
        ASSERT_TRUE(driver().tap(tableList->loadMoreFootView()->loadMoreButton()));
        ASSERT_TRUE(waitLoaded(list));
        EXPECT_EQ(rows(*list), 48);
    }
}

// The lambda names each instance after its case, so the suffixes read PhoneWithAutoLoad and so on.
INSTANTIATE_TEST_SUITE_P(Devices, ScrollLoadsMoreTest,
    ::testing::Values(ScrollCase { "PhoneWithAutoLoad", UserInterfaceIdiom::Phone, true, true },
        ScrollCase { "PhoneWithoutAutoLoad", UserInterfaceIdiom::Phone, false, false },
        ScrollCase { "TabletIgnoresThePreference", UserInterfaceIdiom::Pad, false, true }),
    [](const auto& info) { return info.param.name; });

// Uses 50-row pages, so the 200-video chart ends after four pages. Counting requests shows that
// nothing is sent by a second loadMore while an answer is held, nor by one after the last page.
TEST_F(ListScreenTest, NothingMoreLoadsWhileAPageIsOnItsWayOrAfterTheLastPage)
{
    open(UserInterfaceIdiom::Phone);
    auto list = showList(std::string(kTopRated));
    // Setting the page size and reloading fetches the first page again, on top of the request the
    // appearance already made.
    list->setPageSize(50);
    list->reload();
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_EQ(rows(*list), 50);
    auto footer = table(list)->loadMoreFootView();
    EXPECT_EQ(table(list)->tableView()->tableFooterView(), footer) << "a page with a successor shows the footer";
    EXPECT_TRUE(footer->loadMoreButton()->isEnabled());

    // Holds the next page so the in-flight state can be checked: the footer button is disabled and
    // its spinner runs.
    server().holdAnswers("/feeds/api/standardfeeds");
    list->loadMore();
    ASSERT_TRUE(waitHeld(1));
    EXPECT_FALSE(footer->loadMoreButton()->isEnabled());
    EXPECT_TRUE(footer->spinner()->isAnimating());
    // Neither a scroll to the end nor a direct loadMore during the held answer may add a request.
    scrollToEnd(*list);
    list->loadMore();
    server().releaseHeldAnswers();
    ASSERT_TRUE(waitLoaded(list));
    // Requests so far: the appearance, the page-size reload, then the held second page, which
    // makes 3. Rows are 50 × 2 = 100.
    EXPECT_EQ(feedRequests(kTopRated).size(), 3u) << "the first page twice (appearance, page size), then one more";
    EXPECT_EQ(rows(*list), 100);
    EXPECT_TRUE(footer->loadMoreButton()->isEnabled());
    // Pages three and four bring the list to 200 rows and send requests four and five.
    for (int page = 0; page < 2; ++page) {
        list->loadMore();
        ASSERT_TRUE(waitLoaded(list));
    }
    ASSERT_EQ(rows(*list), 200) << "the stand-in's charts hold 200 videos";
    EXPECT_EQ(table(list)->tableView()->tableFooterView(), nullptr) << "no footer after the last page";
    scrollToEnd(*list);
    list->loadMore();
    // settle gives any stray request time to go out before the count is checked; it must stay at
    // 5.
    driver().settle();
    EXPECT_EQ(feedRequests(kTopRated).size(), 5u);
}

// feed is the last path segment on the test server. noResultsText says whether the info label must
// read No_Results rather than some other non-empty message.
struct IndicatorCase {
    std::string name;
    std::string feed;
    bool noResultsText;
};

void PrintTo(const IndicatorCase& c, std::ostream* out) { *out << c.name; }

class IndicatorTest : public ListScreenTest, public ::testing::WithParamInterface<IndicatorCase> { };

TEST_P(IndicatorTest, AnAnswerWithoutEntriesSaysWhy)
{
    // Runs both idioms in one test, and TearDown ends each pass before the next open.
    for (auto idiom : { UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad }) {
        open(idiom);
        auto list = showList("/feeds/api/standardfeeds/" + GetParam().feed);
        ASSERT_TRUE(waitLoaded(list));
        EXPECT_EQ(rows(*list), 0);
        // results() holds a value even with zero entries. This is what separates an answered feed
        // from one never loaded, as in the fresh-screen test.
        ASSERT_TRUE(list->results().has_value());
        EXPECT_TRUE(driver().isOnScreen(list->infoLabel()));
        EXPECT_FALSE(driver().isOnScreen(list->loadingLabel()));
        EXPECT_FALSE(list->spinner()->isAnimating());
        // The empty feed says No_Results. Any failed answer must say something else, and not
        // nothing.
        if (GetParam().noResultsText)
            EXPECT_EQ(list->infoLabel()->text(), localized("No_Results"));
        else {
            EXPECT_FALSE(list->infoLabel()->text().empty());
            EXPECT_NE(list->infoLabel()->text(), localized("No_Results"));
        }
        EXPECT_TRUE(driver().snapshot(env->app.home() / "indicator.png").ok());
        TearDown();
    }
}

// Only the empty feed expects No_Results. An error status, an HTML page, a cut-off document and an
// unknown feed must each give a different, non-empty message.
INSTANTIATE_TEST_SUITE_P(Feeds, IndicatorTest,
    ::testing::Values(IndicatorCase { "Empty", "standin_empty", true }, IndicatorCase { "ServerError", "standin_error", false },
        IndicatorCase { "HtmlPage", "standin_html", false }, IndicatorCase { "CutOffDocument", "standin_cutoff", false },
        IndicatorCase { "UnknownFeed", "no_such_feed", false }),
    [](const auto& info) { return info.param.name; });

// A bare table list with a delegate but no query. reload must send nothing, leave results without
// a value and still show No_Results.
TEST_F(ListScreenTest, AFreshScreenWithoutAQueryStaysFreshAndSaysNoResults)
{
    open(UserInterfaceIdiom::Phone);
    auto list = YCBaseListViewController::tableViewController();
    list->setDelegate(std::make_shared<YCVideoListDelegate>(list));
    show(list);
    list->reload();
    driver().settle();
    EXPECT_FALSE(list->results().has_value());
    EXPECT_EQ(list->infoLabel()->text(), localized("No_Results"));
    EXPECT_TRUE(feedRequests().empty());
}

// Two pages are loaded first, so the refresh can be seen dropping back to one.
TEST_F(ListScreenTest, PullToRefreshReplacesTheEntriesWithTheFirstPage)
{
    open(UserInterfaceIdiom::Phone);
    auto list = showList(kTopRated);
    ASSERT_TRUE(waitLoaded(list));
    list->loadMore();
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_EQ(rows(*list), 48);
    const auto firstTitle = list->entryAtIndex(0)->title();

    // beginRefreshing puts the control into its refreshing state as a pull would, and
    // handleRefresh is the action the pull triggers.
    list->refreshController()->beginRefreshing();
    list->handleRefresh();
    // At 0.4 s nothing has changed yet. At 0.6 s the half-second delay has passed and the control
    // has stopped refreshing.
    driver().advance(0.4);
    EXPECT_EQ(rows(*list), 48) << "the reload waits half a second";
    driver().advance(0.2);
    EXPECT_FALSE(list->refreshController()->isRefreshing());
    ASSERT_TRUE(waitLoaded(list));
    // The refresh fetches the first page again: 24 rows, the same first title, and the third
    // request after the two pages.
    EXPECT_EQ(rows(*list), 24);
    EXPECT_EQ(list->entryAtIndex(0)->title(), firstTitle);
    EXPECT_EQ(feedRequests(kTopRated).size(), 3u);
}

// Holds only the top_rated answer. The replacement query for most_viewed is then answered at once
// and fills the list first.
TEST_F(ListScreenTest, AnAnswerOfAReplacedQueryChangesNothing)
{
    open(UserInterfaceIdiom::Phone);
    server().holdAnswers("/feeds/api/standardfeeds/top_rated");
    auto list = showList(kTopRated);
    ASSERT_TRUE(waitHeld(1));
    list->loadNewQuery(platform::gdata::Query(feedUrl("/feeds/api/standardfeeds/most_viewed")));
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_EQ(rows(*list), 24);
    const auto first = list->entryAtIndex(0);
    server().releaseHeldAnswers();
    // Waits until the released top_rated answer has left the server. The main loop then runs its
    // full 300 ms, because its predicate never holds.
    ASSERT_TRUE(waitFor([&] { return feedRequests(kTopRated).size() == 1 && server().heldAnswerCount() == 0; }));
    // Let the released answer reach the main loop.
    env->app.mainLoop().runUntil([] { return false; }, std::chrono::milliseconds(300));
    driver().settle();
    // The late answer must replace neither the row count nor the first entry.
    EXPECT_EQ(rows(*list), 24);
    EXPECT_EQ(list->entryAtIndex(0), first);
}

// Signed in, a list with the base delegate reads the default user's inline event feed with
// 50-entry pages. No listed event may be a new subscription, and there must be exactly one row per
// result.
TEST_F(ListScreenTest, EntriesOfEveryKindOfFeedEventButNewSubscriptionsAreListed)
{
    open(UserInterfaceIdiom::Phone);
    signIn();
    auto list = YCBaseListViewController::tableViewController();
    list->setDelegate(std::make_shared<YCBaseListDelegate>(list));
    list->setFeedsQuery(platform::gdata::Query(feedUrl("/feeds/api/events?author=" + server().defaultUser() + "&inline=true")));
    list->setPageSize(50);
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_TRUE(list->results().has_value());
    for (const auto& entry : *list->results())
        EXPECT_NE(entry->userEventType(), "user_subscription_added");
    EXPECT_EQ(rows(*list), static_cast<int>(list->results()->size()));
}

// When validToken is false, signIn gets a token the service refuses, so the delete must fail.
struct DeleteCase {
    std::string name;
    UserInterfaceIdiom idiom;
    bool validToken;
};

void PrintTo(const DeleteCase& c, std::ostream* out) { *out << c.name; }

class DeleteTest : public ListScreenTest, public ::testing::WithParamInterface<DeleteCase> { };

TEST_P(DeleteTest, DeletingAnEntryRemovesItsRowAtOnceAndAFailureSaysSo)
{
    open(GetParam().idiom);
    signIn(GetParam().validToken ? std::string() : "not-a-token-of-the-service");
    // The list loads with a valid grant; the delete goes out with the case's grant.
    const auto good = std::make_shared<platform::gdata::BearerTokenAuthorizer>(server().issueAccessToken());
    // The case's grant is set aside and a valid bearer token installed for loading. Shared
    // services are reset after each swap so the next requests go out with the swapped grant.
    auto caseAuthorizer = session->storedAuthorizer;
    session->storedAuthorizer = good;
    YCYoutubeService::resetSharedServicesForTesting();
    auto list = showList("/feeds/api/users/default/watch_later", true);
    // Ten rows make sure indexes 3 and 4 both exist.
    list->setPageSize(10);
    list->reload();
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_EQ(rows(*list), 10);
    // The case's grant goes back in before the delete.
    session->storedAuthorizer = caseAuthorizer;
    YCYoutubeService::resetSharedServicesForTesting();

    const auto doomed = list->entryAtIndex(3);
    const auto next = list->entryAtIndex(4);
    list->setListEditing(true);
    // A grid deletes through the delete button its cell shows in editing mode. A table deletes
    // through the editing-style commit that a swipe would make.
    if (auto grid = std::dynamic_pointer_cast<YCBaseCollectionViewController>(list)) {
        driver().settle();
        // Index paths are { section, item }, so this is the fourth item.
        auto cell = std::dynamic_pointer_cast<YZCollectionViewCell>(grid->collectionView()->cellForItemAtIndexPath({ 0, 3 }));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(driver().isOnScreen(cell->deleteButton()));
        ASSERT_TRUE(driver().tap(cell->deleteButton()));
    } else {
        table(list)->commitEditingStyle(*table(list)->tableView(), TableViewCellEditingStyle::Delete, { 0, 3 });
    }
    // Removal is immediate, before the service answers: 10 rows become 9, and the former fifth
    // entry moves to index 3.
    EXPECT_EQ(rows(*list), 9) << "the row goes at once";
    EXPECT_EQ(list->entryAtIndex(3), next);
    // For a refused grant it also waits for the failure alert, not only for the delete service to
    // go idle.
    ASSERT_TRUE(waitFor([&] { return !list->deleteService()->loading() && (GetParam().validToken || !driver().alerts().empty()); }));
    // Either way, the DELETE request must have reached the server.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& request : feedRequests())
            if (request.method == "DELETE")
                return true;
        return false;
    }));
    if (GetParam().validToken) {
        EXPECT_TRUE(driver().alerts().empty());
    } else {
        ASSERT_FALSE(driver().alerts().empty());
        EXPECT_EQ(driver().topAlert()->title(), localized("Failed_To_Delete"));
        ASSERT_TRUE(driver().clickDialogButton(localized("OK")));
    }
    // Whatever the answer, index 3 must not hold the deleted entry again.
    EXPECT_EQ(rows(*list), 9) << "a failed delete does not bring the row back";
    EXPECT_NE(list->entryAtIndex(3), doomed);
}

INSTANTIATE_TEST_SUITE_P(Devices, DeleteTest,
    ::testing::Values(DeleteCase { "PhoneTable", UserInterfaceIdiom::Phone, true }, DeleteCase { "TabletGrid", UserInterfaceIdiom::Pad, true },
        DeleteCase { "RefusedByTheService", UserInterfaceIdiom::Phone, false }),
    [](const auto& info) { return info.param.name; });

// Editing puts Done in the edit button and the add button on the left. Ending it restores the left
// button that was set before.
TEST_F(ListScreenTest, EditingSwapsTheEditButtonAndTheAddButtonAndBack)
{
    open(UserInterfaceIdiom::Phone);
    auto list = showList(kTopRated, true);
    // The add button is only swapped in because the list is addable.
    list->setAddable(true);
    auto left = std::make_shared<BarButtonItem>("Left", BarButtonItemStyle::Plain);
    list->navigationItem()->setLeftBarButtonItem(left);
    ASSERT_NE(list->editButton(), nullptr);
    EXPECT_EQ(list->navigationItem()->rightBarButtonItem(), list->editButton());
    EXPECT_EQ(list->editButton()->title(), localized("Edit"));
    list->toggleEditButton();
    EXPECT_EQ(list->editButton()->title(), localized("Done"));
    EXPECT_EQ(list->editButton()->style(), BarButtonItemStyle::Done);
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem(), list->addButton());
    EXPECT_TRUE(list->listView()->listEditing());
    list->toggleEditButton();
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem(), left);
    EXPECT_FALSE(list->listView()->listEditing());
}

// On each device, tapping the second row must put the placeholder video screen on top, holding
// that entry and showing its title.
TEST_F(ListScreenTest, TappingAVideoOpensItsScreen)
{
    for (auto idiom : { UserInterfaceIdiom::Phone, UserInterfaceIdiom::Pad }) {
        open(idiom);
        auto list = showList(kTopRated);
        ASSERT_TRUE(waitLoaded(list));
        auto cell = list->listView()->cellForItemAtIndexPath({ 0, 1 });
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(driver().tap(cell));
        driver().finishAnimations();
        auto detail = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(navigation->topViewController());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->video(), list->entryAtIndex(1));
        EXPECT_NE(driver().findByText(detail->title()), nullptr);
        TearDown();
    }
}

// likes and dislikes are vote counts. green and text are the expected side and the percentage
// string.
struct RatingCase {
    std::string name;
    double likes;
    double dislikes;
    bool green;
    std::string text;
};

void PrintTo(const RatingCase& c, std::ostream* out) { *out << c.name; }

// No screen is needed, since ratingOf is a static function of the two counts, so a plain
// TestWithParam is enough.
class RatingTest : public ::testing::TestWithParam<RatingCase> { };

TEST_P(RatingTest, TheThumbAndPercentFollowTheLargerShare)
{
    const auto [green, text] = YCVideoListDelegate::ratingOf(GetParam().likes, GetParam().dislikes);
    EXPECT_EQ(green, GetParam().green);
    EXPECT_EQ(text, GetParam().text);
}

// The text is the larger share, truncated. 3 of 4 gives 75%, and 1 like against 2 dislikes gives
// 2/3 = 66.7, shown as 66% and not green. A tie is green at 50%, and no votes at all is green at
// 0%.
INSTANTIATE_TEST_SUITE_P(Counts, RatingTest,
    ::testing::Values(RatingCase { "NoVotes", 0, 0, true, "0%" }, RatingCase { "Tie", 2, 2, true, "50%" }, RatingCase { "MostlyLiked", 3, 1, true, "75%" },
        RatingCase { "MostlyDisliked", 1, 3, false, "75%" }, RatingCase { "TruncatedNotRounded", 1, 2, false, "66%" },
        RatingCase { "OnlyDislikes", 0, 5, false, "100%" }),
    [](const auto& info) { return info.param.name; });

} // namespace
