/*
 * Tests how the browse list delegates fill rows and open screens: channel, playlist and activity
 * rows on phone and tablet, comment cells and their copy action, the signed-out comment prompt,
 * the text of each activity type, and the ways a playlist list opens the detail screen.
 * Parameterised suites run one test body per device or per case, and each PrintTo gives googletest
 * a readable name for its parameter. Screens opened by a tap are read from the navigation
 * controller's top after animations finish; open clears the view-controller factory, so videos
 * open in the placeholder screen, whose request is checked.
 */
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Pasteboard.h"
#include "service/YCFeedStringGenerator.h"
#include "service/YCStringUtil.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "ui/browse/KNVideoPlaceholderViewController.h"
#include "ui/browse/YCActivityListDelegate.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCCommentListDelegate.h"
#include "ui/browse/YCCommentTableViewCell.h"
#include "ui/browse/YCEntryRowCell.h"
#include "ui/browse/YCPlaylistListDelegate.h"

#include <gtest/gtest.h>

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class ListDelegatesTest : public BrowseTest {
protected:
    std::shared_ptr<View> cellAt(YCBaseListViewController& list, int row)
    {
        // Settling first lets the list lay out and create the cell before it is read; rows live in
        // section 0.
        driver().settle();
        return list.listView()->cellForItemAtIndexPath({ 0, row });
    }
    // The same search as the composer tests: the first catalogue video that is not a movie and has
    // at least three comments, or an empty string when there is none.
    std::string firstVideoWithComments()
    {
        std::string id;
        server().withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos())
                if (!video.isMovie() && catalogue.comments(video.id).size() >= 3) {
                    id = video.id;
                    return;
                }
        });
        return id;
    }
};

struct DelegateDeviceCase {
    std::string name;
    UserInterfaceIdiom idiom;
};

// Found by argument-dependent lookup, so failure messages name the device instead of dumping
// bytes.
void PrintTo(const DelegateDeviceCase& c, std::ostream* out) { *out << c.name; }

class ListDelegatesDeviceTest : public ListDelegatesTest, public ::testing::WithParamInterface<DelegateDeviceCase> { };

TEST_P(ListDelegatesDeviceTest, ChannelRowsShowTitleDescriptionAndUploads)
{
    open(GetParam().idiom);
    auto list = YCBaseTableFactory::channelListViewControllerWithURL(feedUrl("/feeds/api/channels?q=a"), false);
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_GT(rows(*list), 0);
    // Up to the first three rows, fewer when the list is shorter.
    for (int row = 0; row < std::min(rows(*list), 3); ++row) {
        auto* cell = YCEntryRowCell::of(*cellAt(*list, row));
        ASSERT_NE(cell, nullptr);
        const auto entry = list->entryAtIndex(row);
        EXPECT_EQ(cell->lines()[0]->text(), YCFeedStringGenerator::titleOfChannel(*entry).value_or(""));
        const auto description = YCFeedStringGenerator::descriptionOfChannel(*entry);
        // A channel without a description shows "No description." in the second line.
        EXPECT_EQ(cell->lines()[1]->text(), description.empty() ? "No description." : description);
        EXPECT_EQ(cell->lines()[2]->text(), YCFeedStringGenerator::uploadCountOfChannel(*entry, true).value_or(""));
    }
}

TEST_P(ListDelegatesDeviceTest, APlaylistShowsItsCountAndItsAccessoryListsItsVideos)
{
    open(GetParam().idiom);
    signIn();
    auto list = YCBaseTableFactory::playlistListViewControllerWithURL(feedUrl("/feeds/api/users/default/playlists"), true, false);
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_GT(rows(*list), 0);
    auto* cell = YCEntryRowCell::of(*cellAt(*list, 0));
    ASSERT_NE(cell, nullptr);
    const auto playlist = list->entryAtIndex(0);
    EXPECT_EQ(cell->lines()[0]->text(), playlist->title());
    // The badge reads the playlist's count hint in decimal style followed by " videos".
    EXPECT_EQ(cell->badge()->text(), YCStringUtil::formatByDecimalStyle(playlist->countHint()) + " videos");

    // The accessory pushes the playlist's video list, titled after the playlist and requiring
    // sign-in.
    list->accessoryTappedAtIndex(0);
    driver().finishAnimations();
    auto videos = std::dynamic_pointer_cast<YCBaseListViewController>(navigation->topViewController());
    ASSERT_NE(videos, nullptr);
    EXPECT_EQ(videos->title(), playlist->title());
    EXPECT_TRUE(videos->authRequired());
    ASSERT_TRUE(waitLoaded(videos));
    // At least two videos, since the second one is picked below.
    ASSERT_GT(rows(*videos), 1);
    // A video picked in the playlist's list opens through the playlist delegate.
    videos->selectAtIndexPath({ 0, 1 });
    driver().finishAnimations();
    // It opens the playlist at the picked entry, not the entry alone.
    auto detail = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->request().playlist, playlist);
    EXPECT_EQ(detail->request().video, nullptr);
    // Picking row 1 passes start index 1 along with the whole playlist, and the detail screen
    // plays at once.
    EXPECT_EQ(detail->request().playlistStartIndex, 1);
    EXPECT_TRUE(detail->request().autoPlay);
    EXPECT_TRUE(detail->request().authRequired);
}

TEST_P(ListDelegatesDeviceTest, ActivityRowsNameTheEventAndTheirVideo)
{
    open(GetParam().idiom);
    signIn();
    auto list = YCBaseTableFactory::activityListViewControllerWithURL(feedUrl("/feeds/api/events?author=" + server().defaultUser()));
    // Set before the list is shown, so its first load asks for up to 50 events.
    list->setPageSize(50);
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_GT(rows(*list), 0);
    // Stays -1 when none of the checked rows carries an inline video, which the assertion below
    // reports.
    int withVideo = -1;
    for (int row = 0; row < std::min(rows(*list), 4); ++row) {
        auto view = cellAt(*list, row);
        auto* cell = YCEntryRowCell::of(*view);
        ASSERT_NE(cell, nullptr);
        const auto entry = list->entryAtIndex(row);
        // The second line is the delegate's text for the event type, the same function the
        // ActivityTypeTest cases check.
        EXPECT_EQ(cell->lines()[1]->text(), YCActivityListDelegate::activityOfType(entry->userEventType()));
        if (auto video = entry->inlineVideo()) {
            EXPECT_EQ(cell->lines()[0]->text(), YCFeedStringGenerator::titleOfVideo(*video));
            withVideo = row;
        }
    }
    ASSERT_GE(withVideo, 0) << "the list asks for inline videos";
    // A row with an inline video opens that video, not the event entry.
    list->selectAtIndexPath({ 0, withVideo });
    driver().finishAnimations();
    auto detail = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->video()->videoID(), list->entryAtIndex(withVideo)->inlineVideo()->videoID());
}

// The parameter names become the test name suffixes, so each test runs once as Phone and once as
// Tablet.
INSTANTIATE_TEST_SUITE_P(Devices, ListDelegatesDeviceTest,
    ::testing::Values(DelegateDeviceCase { "Phone", UserInterfaceIdiom::Phone }, DelegateDeviceCase { "Tablet", UserInterfaceIdiom::Pad }),
    [](const auto& info) { return info.param.name; });

TEST_F(ListDelegatesTest, CommentsAreATableOnEveryDeviceAndCopyTakesTextAndAuthor)
{
    // A tablet, to show that comments stay a table where other lists may be grids.
    open(UserInterfaceIdiom::Pad);
    const auto videoID = firstVideoWithComments();
    ASSERT_FALSE(videoID.empty());
    auto video = std::make_shared<platform::gdata::Entry>(platform::gdata::EntryKind::Video);
    video->setVideoID(videoID);
    video->setCommentsFeedURL(feedUrl("/feeds/api/videos/" + videoID + "/comments"));
    auto list = YCBaseTableFactory::commentListViewControllerOfVideo(video);
    ASSERT_FALSE(list->isGrid());
    EXPECT_TRUE(list->neverShowIndicatorView());
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_GT(rows(*list), 0);
    auto cell = std::dynamic_pointer_cast<YCCommentTableViewCell>(cellAt(*list, 0));
    ASSERT_NE(cell, nullptr);
    const auto comment = list->entryAtIndex(0);
    EXPECT_EQ(cell->commentLabel()->text(), comment->content());
    EXPECT_EQ(cell->authorLabel()->text(), YCFeedStringGenerator::authorOfComment(*comment));
    // The cell is at least as tall as its comment needs at the list's width, with half a point
    // allowed for rounding.
    EXPECT_GE(cell->frame().height(), YCCommentTableViewCell::preferredheightForComment(*comment, list->view()->bounds().width()) - 0.5);

    // Selecting a comment opens an action sheet; Copy puts the text, a blank line and "by" with
    // the author on the pasteboard, e.g. content "A" and author "B" give "A\n\nby B".
    list->selectAtIndexPath({ 0, 0 });
    ASSERT_NE(driver().topActionSheet(), nullptr);
    ASSERT_TRUE(driver().clickDialogButton(localized("Copy")));
    driver().finishAnimations();
    EXPECT_EQ(Pasteboard::generalPasteboard().string().value_or(""), comment->content() + "\n\nby " + YCFeedStringGenerator::authorOfComment(*comment));
}

TEST_F(ListDelegatesTest, CommentingWhileSignedOutAsksToSignInFirst)
{
    open(UserInterfaceIdiom::Phone);
    // A bare video with neither an ID nor a comments URL, and nobody signed in.
    auto video = std::make_shared<platform::gdata::Entry>(platform::gdata::EntryKind::Video);
    auto list = YCBaseTableFactory::commentListViewControllerOfVideo(video);
    show(list);
    auto delegate = std::dynamic_pointer_cast<YCCommentListDelegate>(list->delegate());
    ASSERT_NE(delegate, nullptr);
    delegate->commentWithReplyTo(nullptr);
    driver().settle();
    ASSERT_FALSE(driver().alerts().empty());
    // An alert must appear, and it must not be the comments-disabled one.
    EXPECT_NE(driver().topAlert()->title(), localized("Comment_Disabled_Title"));
}

struct ActivityCase {
    std::string type;
    std::string text;
};

void PrintTo(const ActivityCase& c, std::ostream* out) { *out << c.type; }

// Plain parameterised test with no server or screen, since activityOfType is a static function.
class ActivityTypeTest : public ::testing::TestWithParam<ActivityCase> { };

TEST_P(ActivityTypeTest, EachEventTypeHasItsText)
{
    EXPECT_EQ(YCActivityListDelegate::activityOfType(GetParam().type), GetParam().text);
}

// Subscription events and an empty type both give an empty text; the empty type is named "Empty"
// because googletest needs a non-empty test name.
INSTANTIATE_TEST_SUITE_P(Types, ActivityTypeTest,
    ::testing::Values(ActivityCase { "video_rated", "rated" }, ActivityCase { "video_shared", "shared" }, ActivityCase { "video_favorited", "added to favorite" },
        ActivityCase { "video_commented", "commented on" }, ActivityCase { "video_uploaded", "uploaded" }, ActivityCase { "user_subscription_added", "" },
        ActivityCase { "", "" }),
    [](const auto& info) { return info.param.type.empty() ? std::string("Empty") : info.param.type; });

} // namespace

namespace {

// How a playlist list opens the detail screen: always with the playlist, never with
// one of its videos alone.
struct PlaylistOpenCase {
    std::string name;
    bool fromVideoList; // a video picked in the playlist's video list, else a playlist row
    bool accessory;
    bool listAuthRequired;
    bool autoPlay;
    // The row the detail screen must start from; a playlist row tap starts at 0.
    int startIndex;
};

void PrintTo(const PlaylistOpenCase& c, std::ostream* out) { *out << c.name; }

class PlaylistOpenTest : public ListDelegatesTest, public ::testing::WithParamInterface<PlaylistOpenCase> { };

TEST_P(PlaylistOpenTest, TheDetailScreenGetsThePlaylist)
{
    const auto& c = GetParam();
    open(UserInterfaceIdiom::Phone);
    // The playlist list's own authRequired is set from the case right after creation, before it is
    // shown.
    auto list = YCBaseTableFactory::playlistListViewControllerWithURL(feedUrl("/feeds/api/users/" + server().defaultUser() + "/playlists"), false, false);
    list->setAuthRequired(c.listAuthRequired);
    show(list);
    ASSERT_TRUE(waitLoaded(list));
    ASSERT_GT(rows(*list), 0);
    const auto playlist = list->entryAtIndex(0);
    if (!c.fromVideoList) {
        // A row tap opens the detail screen from the playlist list itself.
        list->selectAtIndexPath({ 0, 0 });
    } else {
        list->accessoryTappedAtIndex(0);
        driver().finishAnimations();
        auto videos = std::dynamic_pointer_cast<YCBaseListViewController>(navigation->topViewController());
        ASSERT_NE(videos, nullptr);
        // The video list gets the case's setting too, so the detail request can be checked against
        // it on both ways.
        videos->setAuthRequired(c.listAuthRequired);
        ASSERT_TRUE(waitLoaded(videos));
        // Needs more rows than the start index, since that row is the one picked.
        ASSERT_GT(rows(*videos), c.startIndex);
        // Called on the delegate directly, with the accessory flag of the case, instead of through
        // a tap.
        videos->playlistDelegate()->playlistDidSelectVideoAtIndex(*videos, c.startIndex, c.accessory);
    }
    driver().finishAnimations();
    auto detail = std::dynamic_pointer_cast<KNVideoPlaceholderViewController>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->request().playlist, playlist);
    EXPECT_EQ(detail->request().video, nullptr);
    EXPECT_EQ(detail->request().autoPlay, c.autoPlay);
    EXPECT_EQ(detail->request().playlistStartIndex, c.startIndex);
    EXPECT_EQ(detail->request().authRequired, c.listAuthRequired);
}

// A row tap plays from 0 and carries the list's authRequired, a video pick plays from index 2, and
// a video accessory opens at index 2 without playing.
INSTANTIATE_TEST_SUITE_P(Ways, PlaylistOpenTest,
    ::testing::Values(PlaylistOpenCase { "RowTapPlays", false, false, false, true, 0 }, PlaylistOpenCase { "RowTapCopiesAuthRequired", false, false, true, true, 0 },
        PlaylistOpenCase { "VideoPickPlaysFromIt", true, false, true, true, 2 }, PlaylistOpenCase { "VideoAccessoryOpensWithoutPlaying", true, true, false, false, 2 }),
    [](const auto& info) { return info.param.name; });

} // namespace
