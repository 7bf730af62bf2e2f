/*
 * Exercises the browse screens against the simulated feed service through the BrowseTest helpers:
 * open a device idiom, show a controller, wait until it stops loading, then inspect the requests
 * the server recorded. The fixture adds helpers to fetch the last matching request, read one query
 * value, and reach the controller embedded in the featured screen. The tests cover period
 * segments, sign-in and sign-out, region changes, category feed segments, the paged movie chart
 * and its progress label, a failing chart, and width changes between table and grid. Tests that
 * set the shared YCRegionService region set it back to none at the end, because the service is a
 * singleton.
 */
#include "core/YCRegionService.h"
#include "tools/kinora-sim/UrlCoding.h"
#include "service/YCYouTubeSessionService.h"
#include "platform/ui/SegmentedControl.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "ui/browse/KNCategoriesDetailViewController.h"
#include "ui/browse/KNCategoriesViewController.h"
#include "ui/browse/KNFeaturedDetailViewController.h"
#include "ui/browse/KNFeaturedViewController.h"
#include "ui/browse/KNVideoPlaceholderViewController.h"
#include "ui/browse/YMBrowseViewController.h"
#include "ui/browse/YMCategoryBrowseViewController.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class BrowseScreensTest : public BrowseTest {
protected:
    // The last feed request under the path prefix.
    std::optional<sim::RecordedRequest> lastRequest(const std::string& prefix) const
    {
        auto requests = feedRequests(prefix);
        // No matching request yields nullopt, which callers check with ASSERT_TRUE before using
        // it.
        if (requests.empty())
            return std::nullopt;
        return requests.back();
    }
    static std::string param(const sim::RecordedRequest& request, const std::string& name)
    {
        // The trending check expects an empty string here for a feed that carries no time value.
        return sim::UrlCoding::value(request.query, name);
    }
    std::shared_ptr<KNFeaturedViewController> showFeatured()
    {
        auto featured = std::make_shared<KNFeaturedViewController>();
        show(featured);
        return featured;
    }
    template<typename T>
    std::shared_ptr<T> embedded(const std::shared_ptr<KNFeaturedViewController>& featured)
    {
        // Yields nullptr when the embedded list controller is of another type, which the tests
        // assert against.
        return std::dynamic_pointer_cast<T>(featured->videoListViewController());
    }
    bool waitScreenLoaded(const std::shared_ptr<YCContentLoading>& screen)
    {
        // The loading flag must clear before the returned waitFor result is true.
        return waitFor([&] { return !screen->isLoadingContent(); });
    }
};

struct PeriodCase {
    std::string name;
    UserInterfaceIdiom idiom;
    // The expected time value for each segment in order: three on a phone and four on a tablet.
    std::vector<std::string> periods;
};

void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.name; }

class PeriodTest : public BrowseScreensTest, public ::testing::WithParamInterface<PeriodCase> { };

TEST_P(PeriodTest, EachPeriodSegmentAsksForItsPeriodAndTrendingForNone)
{
    open(GetParam().idiom);
    auto featured = showFeatured();
    auto trending = embedded<KNFeaturedDetailViewController>(featured);
    ASSERT_NE(trending, nullptr);
    // Trending is the screen shown first, before any row is selected.
    ASSERT_TRUE(trending->isTrending());
    ASSERT_TRUE(waitScreenLoaded(trending));
    auto request = lastRequest("/feeds/api/standardfeeds/");
    ASSERT_TRUE(request);
    EXPECT_NE(request->path.find("on_the_web"), std::string::npos);
    // Trending is asked for without a time parameter and its segment control is not on screen.
    EXPECT_EQ(param(*request, "time"), "") << "the trending feed has no period";
    EXPECT_FALSE(driver().isOnScreen(trending->segmentControl()));

    // Selecting a row replaces the embedded controller, so it is fetched again afterwards.
    featured->selectionViewController()->selectRow({ 0, 2 }); // Top Rated
    driver().finishAnimations();
    auto topRated = embedded<KNFeaturedDetailViewController>(featured);
    ASSERT_NE(topRated, nullptr);
    // The segment count must match the case's periods first, so the loop never indexes past the
    // vector.
    ASSERT_EQ(topRated->segmentControl()->numberOfSegments(), static_cast<int>(GetParam().periods.size()));
    for (int segment = 0; segment < topRated->segmentControl()->numberOfSegments(); ++segment) {
        topRated->segmentControl()->setSelectedSegmentIndex(segment);
        // The handler is called by hand after the index is set, and each segment must then finish
        // loading before its request is read.
        topRated->onSegmentControllValueChanged();
        ASSERT_TRUE(waitScreenLoaded(topRated));
        auto last = lastRequest("/feeds/api/standardfeeds/");
        ASSERT_TRUE(last);
        EXPECT_NE(last->path.find("top_rated"), std::string::npos);
        // For example, segment 2 on a tablet must ask top_rated with time=this_month.
        EXPECT_EQ(param(*last, "time"), GetParam().periods[static_cast<std::size_t>(segment)]) << "segment " << segment;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, PeriodTest,
    ::testing::Values(PeriodCase { "Phone", UserInterfaceIdiom::Phone, { "today", "this_week", "all_time" } },
        PeriodCase { "Tablet", UserInterfaceIdiom::Pad, { "today", "this_week", "this_month", "all_time" } }),
    [](const auto& info) { return info.param.name; });

TEST_F(BrowseScreensTest, SigningInListsTheAccountFirstAndGoesBackToItsFirstRow)
{
    open(UserInterfaceIdiom::Phone);
    auto featured = showFeatured();
    auto selection = featured->selectionViewController();
    ASSERT_EQ(selection->sections().front(), "Featured");
    selection->selectRow({ 0, 2 });
    EXPECT_EQ(selection->selectedTitle(), localized("Top Rated"));

    // The session state changes first; the posted notification is what makes the selection list
    // rebuild.
    signIn();
    platform::NotificationCenter::defaultCenter().post(KNYoutubeSessionDidSignInNofitiation);
    driver().settle();
    // The account section is put first and its first row, Subscriptions, becomes selected in place
    // of Top Rated.
    ASSERT_EQ(selection->sections().front(), "Account");
    EXPECT_EQ(selection->selectedTitle(), localized("Subscriptions"));
    auto list = embedded<YCBaseListViewController>(featured);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitLoaded(list));
    EXPECT_GT(rows(*list), 0);
    // The subscriptions list loads from the default user's new subscription videos feed.
    ASSERT_TRUE(lastRequest("/feeds/api/users/default/newsubscriptionvideos"));

    // Signing out restores the Featured section and selects Trending, not the Top Rated row chosen
    // before sign-in.
    session->signedIn = false;
    platform::NotificationCenter::defaultCenter().post(KNYoutubeSessionDidSignOutNofitiation);
    driver().settle();
    EXPECT_EQ(selection->sections().front(), "Featured");
    EXPECT_EQ(selection->selectedTitle(), localized("Trending"));
}

TEST_F(BrowseScreensTest, ChangingRegionKeepsTheCategoryAndRebuildsItsAddress)
{
    open(UserInterfaceIdiom::Phone);
    // With no region the category address has no region part, as the first request check expects.
    YCRegionService::sharedInstance().setRegion(std::nullopt);
    auto featured = showFeatured();
    auto selection = featured->selectionViewController();
    // The categories are the last section, so with five sections their index is 4.
    const int categories = static_cast<int>(selection->sections().size()) - 1;
    selection->selectRow({ categories, 1 }); // the second category: Comedy
    driver().settle();
    auto category = embedded<KNCategoriesDetailViewController>(featured);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->categoryCode(), "Comedy");
    ASSERT_TRUE(waitScreenLoaded(category));
    // The address before any region is set: recently_featured_Comedy with no region segment.
    EXPECT_TRUE(lastRequest("/feeds/api/standardfeeds/recently_featured_Comedy"));

    YCRegionService::sharedInstance().setRegion(YCRegionService::sharedInstance().regionNamed("DE"));
    driver().settle();
    // The same index path stays selected after the region changes.
    EXPECT_EQ(selection->selectedIndexPath(), (IndexPath { categories, 1 }));
    auto again = embedded<KNCategoriesDetailViewController>(featured);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(waitScreenLoaded(again));
    // The rebuilt address gains the region: DE/recently_featured_Comedy.
    EXPECT_TRUE(lastRequest("/feeds/api/standardfeeds/DE/recently_featured_Comedy"));
    YCRegionService::sharedInstance().setRegion(std::nullopt);
}

struct CategoryFeedCase {
    std::string name;
    int segment;
    std::string path;
};

void PrintTo(const CategoryFeedCase& c, std::ostream* out) { *out << c.name; }

class CategoryFeedTest : public BrowseScreensTest, public ::testing::WithParamInterface<CategoryFeedCase> { };

TEST_P(CategoryFeedTest, TheSegmentPicksTheCategoryFeed)
{
    open(UserInterfaceIdiom::Phone);
    // The US region makes each expected path start with /feeds/api/standardfeeds/US/.
    YCRegionService::sharedInstance().setRegion(YCRegionService::sharedInstance().regionNamed("US"));
    auto categories = std::make_shared<KNCategoriesViewController>();
    show(categories);
    // Tapping a category pushes its detail screen onto the navigation controller.
    ASSERT_TRUE(driver().tapText("Comedy"));
    driver().finishAnimations();
    auto detail = std::dynamic_pointer_cast<KNCategoriesDetailViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->title(), "Comedy");
    ASSERT_TRUE(waitScreenLoaded(detail));
    detail->segmentControl()->setSelectedSegmentIndex(GetParam().segment);
    // As in the period test, the handler is called by hand after the index is set; segment 1, for
    // example, must ask for US/top_rated_Comedy.
    detail->onSegmentControlChanged();
    ASSERT_TRUE(waitScreenLoaded(detail));
    auto last = lastRequest("/feeds/api/standardfeeds/");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, GetParam().path);
    EXPECT_GT(rows(*detail->videoListViewController()), 0);
    YCRegionService::sharedInstance().setRegion(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Segments, CategoryFeedTest,
    ::testing::Values(CategoryFeedCase { "RecentlyFeatured", 0, "/feeds/api/standardfeeds/US/recently_featured_Comedy" },
        CategoryFeedCase { "TopRated", 1, "/feeds/api/standardfeeds/US/top_rated_Comedy" },
        CategoryFeedCase { "MostPopular", 2, "/feeds/api/standardfeeds/US/most_popular_Comedy" }),
    [](const auto& info) { return info.param.name; });

TEST_F(BrowseScreensTest, AGenreChartLoadsPageAfterPageByItselfAndShowsTheShareLoaded)
{
    open(UserInterfaceIdiom::Pad);
    auto genres = std::make_shared<YMCategoryBrowseViewController>();
    show(genres);
    ASSERT_FALSE(genres->genres().empty());
    const auto first = genres->genres().front();
    // Held answers let the test release the chart one page at a time and read the label between
    // pages.
    server().holdAnswers("/feeds/api/charts/movies/trending");
    ASSERT_TRUE(driver().tapText(first.name));
    driver().finishAnimations();
    auto chart = std::dynamic_pointer_cast<YMBrowseViewController>(navigation->topViewController());
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->title(), first.name);
    std::vector<std::string> labels;
    for (int page = 0; page < 3; ++page) {
        // One held request means the chart has asked for exactly the next page.
        ASSERT_TRUE(waitHeld(1)) << "page " << page;
        server().releaseHeldAnswers();
        // The next page is asked for only when this answer reaches the main loop.
        server().holdAnswers("/feeds/api/charts/movies/trending");
        // The counts to wait for are 50, 100 and 120, so the chart holds 120 videos in total and
        // the third page brings the last 20.
        ASSERT_TRUE(waitFor([&] { return chart->results().size() >= static_cast<std::size_t>(std::min(120, 50 * (page + 1))); }));
        labels.push_back(chart->loadingLabel()->text());
    }
    // The shares are 50, 100 and 120 of 120 rounded down: 41.67 gives 41%, 83.3 gives 83%, and 120
    // gives 100%.
    EXPECT_EQ(labels, (std::vector<std::string> { "Loading... 41%", "Loading... 83%", "Loading... 100%" }));
    EXPECT_FALSE(chart->isLoadingContent());
    EXPECT_EQ(chart->collectionView()->numberOfItemsInSection(0), 120);
    driver().finishAnimations();
    // A y equal to minus the label's height puts it just above the top edge once loading ends.
    EXPECT_EQ(chart->loadingLabel()->frame().y(), -chart->loadingLabel()->frame().height()) << "the label slides away";
    const auto requests = feedRequests("/feeds/api/charts/movies/trending");
    // Three pages in all, each asking for at most 50 results of the tapped genre's code.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto& request : requests) {
        EXPECT_EQ(param(request, "max-results"), "50");
        EXPECT_EQ(param(request, "movie-genre"), first.code);
    }

    ASSERT_TRUE(driver().tap(chart->collectionView()->cellForItemAtIndexPath({ 0, 2 })));
    driver().finishAnimations();
    auto detail = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    // The pushed placeholder shows the same video as the chart's third result.
    EXPECT_EQ(detail->video(), chart->results()[2]);
}

TEST_F(BrowseScreensTest, AFailingChartEndsTheLoadingQuietly)
{
    open(UserInterfaceIdiom::Phone);
    // Holds every answer under the charts prefix so the failing answer arrives only after release.
    server().holdAnswers("/feeds/api/charts");
    auto chart = std::make_shared<YMBrowseViewController>("Nothing", "no-such-genre");
    show(chart);
    ASSERT_TRUE(waitHeld(1));
    server().releaseHeldAnswers();
    ASSERT_TRUE(waitScreenLoaded(chart));
    driver().finishAnimations();
    EXPECT_TRUE(chart->results().empty());
    // A failure shows no alert and leaves no results; the label still moves above the top edge.
    EXPECT_TRUE(driver().alerts().empty());
    EXPECT_LT(chart->loadingLabel()->frame().y(), 0);
}

} // namespace

namespace {

TEST_F(BrowseScreensTest, ResizingAcrossTabletWidthsSwapsTableAndGridKeepingEntriesAndPlace)
{
    // A phone idiom starts with the table form of the list.
    open(UserInterfaceIdiom::Phone);
    auto featured = showFeatured();
    auto detail = embedded<KNFeaturedDetailViewController>(featured);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitScreenLoaded(detail));
    auto table = detail->listViewController();
    ASSERT_FALSE(table->isGrid());
    table->loadMore();
    ASSERT_TRUE(waitLoaded(table));
    // One loadMore brings the list to 48 rows and the next to 72, so each page adds 24.
    ASSERT_EQ(rows(*table), 48);
    auto tableView = std::dynamic_pointer_cast<TableView>(table->listView()->scrollView().shared_from_this());
    // Puts row 20 at the top so the test can check the place survives the swap.
    tableView->scrollToRowAtIndexPath({ 0, 20 }, TableViewScrollPosition::Top, false);
    driver().settle();
    // The request count is taken before resizing so the swap can be shown to fetch nothing.
    const auto requests = feedRequests().size();

    // At 900 wide the list turns into a grid holding the same entries.
    driver().window().setFrame({ 0, 0, 900, 700 });
    driver().settle();
    auto grid = detail->listViewController();
    ASSERT_TRUE(grid->isGrid());
    EXPECT_EQ(rows(*grid), 48);
    EXPECT_EQ(grid->entryAtIndex(20), table->entryAtIndex(20));
    auto visible = grid->listView()->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.empty());
    // The first visible item must lie within two rows of 20 after the swap.
    EXPECT_NEAR(std::min_element(visible.begin(), visible.end())->row, 20, 2) << "the same rows in sight";
    EXPECT_EQ(feedRequests().size(), requests) << "nothing is asked again";
    // The next page still comes through the same service.
    grid->loadMore();
    ASSERT_TRUE(waitLoaded(grid));
    EXPECT_EQ(rows(*grid), 72);

    // Back at phone width the table returns with all 72 entries and the same place.
    driver().window().setFrame({ 0, 0, 320, 568 });
    driver().settle();
    auto back = detail->listViewController();
    ASSERT_FALSE(back->isGrid());
    EXPECT_EQ(rows(*back), 72);
    visible = back->listView()->indexPathsForVisibleItems();
    ASSERT_FALSE(visible.empty());
    EXPECT_NEAR(std::min_element(visible.begin(), visible.end())->row, 20, 2);
}

// On a tablet the ≡ button hides the panel of feeds and the feed grid takes the whole
// width: wider rows hold more videos, the grid grows shorter, and a grid scrolled down
// must still show videos, not an empty area.
TEST_F(BrowseScreensTest, HidingThePanelWhileTheFeedIsScrolledDownKeepsVideosInSight)
{
    open(UserInterfaceIdiom::Pad);
    auto featured = showFeatured();
    auto detail = embedded<KNFeaturedDetailViewController>(featured);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitScreenLoaded(detail));
    auto grid = detail->listViewController();
    ASSERT_TRUE(grid->isGrid());
    grid->loadMore();
    ASSERT_TRUE(waitLoaded(grid));
    ASSERT_EQ(rows(*grid), 48);
    auto& scroll = grid->listView()->scrollView();
    // To the end of the grid, as the wheel would.
    scroll.setContentOffset({ 0, std::max(0.0, scroll.contentSize().height - scroll.bounds().height()) });
    driver().settle();
    ASSERT_GT(scroll.contentOffset().y, 0);
    // The panel of feeds is shown before the button is tapped.
    ASSERT_TRUE(featured->selectionEnabled());

    ASSERT_TRUE(driver().tapText("\u2630"));
    driver().finishAnimations();
    driver().settle();
    ASSERT_FALSE(featured->selectionEnabled());
    auto list = detail->listViewController();
    // The scroll view's bounds start at the content offset, so they are the area in sight.
    const Rect sight = list->listView()->scrollView().bounds();
    int inSight = 0;
    // Counts cells that are both on screen and inside that area; zero would mean the grid is
    // scrolled past its shorter content.
    for (const auto& cell : list->listView()->visibleCells())
        inSight += driver().isOnScreen(cell) && cell->frame().intersects(sight) ? 1 : 0;
    // On failure the message shows the offset, content height and visible height to compare.
    EXPECT_GT(inSight, 0) << "offset " << sight.y() << " of content " << list->listView()->scrollView().contentSize().height
                          << ", sight " << sight.height();
}

} // namespace
