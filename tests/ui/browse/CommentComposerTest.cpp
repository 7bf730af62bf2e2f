/*
 * Tests the comment composer opened over a video's comment list: its title for a reply or a new
 * comment, the texts it refuses to send, a single post that closes it and reloads the list, and a
 * refused post that keeps it open. openComposer finds in the service's catalogue a video that is
 * not a movie and has at least three comments, shows that video's comment list, then builds the
 * composer through the view-controller factory and presents it in a form-sheet navigation
 * controller from the list. posts counts only POSTs to that video's comments path, and waitSent
 * waits until the composer is no longer sending.
 */
#include "core/Localized.h"
#include "platform/ui/AlertView.h"
#include "tests/ui/browse/BrowseTestSupport.h"
#include "ui/browse/YCBaseTableFactory.h"
#include "ui/browse/YCCommentEditViewController.h"

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class CommentComposerTest : public BrowseTest {
protected:
    void SetUp() override { open(UserInterfaceIdiom::Phone); }

    // The comment list of a video with comments, shown, and a composer opened from it
    // as the list opens it.
    void openComposer(bool reply)
    {
        // Returning from the lambda ends the scan, so videoID holds the first matching video in
        // catalogue order.
        server().withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos())
                if (!video.isMovie() && catalogue.comments(video.id).size() >= 3) {
                    videoID = video.id;
                    return;
                }
        });
        // Fails the test when the catalogue has no video with enough comments.
        ASSERT_FALSE(videoID.empty());
        // A bare entry carrying only the ID and the comments feed URL is enough for the list and
        // the composer.
        auto video = std::make_shared<platform::gdata::Entry>(platform::gdata::EntryKind::Video);
        video->setVideoID(videoID);
        video->setCommentsFeedURL(feedUrl("/feeds/api/videos/" + videoID + "/comments"));
        list = YCBaseTableFactory::commentListViewControllerOfVideo(video);
        show(list);
        ASSERT_TRUE(waitLoaded(list));
        // As the comment list opens it once the sign-in and the video's comments are checked.
        composer = std::dynamic_pointer_cast<YCCommentEditViewController>(
            YCViewControllerFactory::newCommentEditViewController(video, reply ? list->entryAtIndex(0) : nullptr));
        ASSERT_TRUE(composer);
        // The composer is tied to the list it came from; the post test then waits for this list to
        // load again.
        composer->setListViewController(list);
        auto navigation = std::make_shared<YCNavigationController>(composer);
        navigation->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
        list->presentViewController(navigation, true);
        driver().finishAnimations();
        // Finishing the presentation animation is needed before the presented controller appears
        // in the driver's list.
        ASSERT_FALSE(driver().presentedViewControllers().empty());
        ASSERT_TRUE(composer->textView());
    }

    std::vector<sim::RecordedRequest> posts()
    {
        std::vector<sim::RecordedRequest> out;
        for (auto& request : server().requests())
            if (request.method == "POST" && request.path == "/feeds/api/videos/" + videoID + "/comments")
                out.push_back(std::move(request));
        return out;
    }

    // Bounded like every waitFor, so a send that never ends fails the test.
    bool waitSent() { return waitFor([&] { return !composer->sending(); }); }

    std::string videoID;
    std::shared_ptr<YCBaseListViewController> list;
    std::shared_ptr<YCCommentEditViewController> composer;
};

TEST_F(CommentComposerTest, TheTitleSaysWhetherItReplies)
{
    signIn();
    openComposer(true);
    EXPECT_EQ(composer->title(), localized("Reply"));
    EXPECT_EQ(composer->commentToReply(), list->entryAtIndex(0));
    // Cancelling dismisses the composer, so the second openComposer starts with nothing presented
    // and overwrites videoID, list and composer.
    composer->didTapOnCancel();
    driver().finishAnimations();
    EXPECT_TRUE(driver().presentedViewControllers().empty());
    openComposer(false);
    EXPECT_EQ(composer->title(), localized("Add_Comment"));
    // Opening and cancelling never post.
    EXPECT_TRUE(posts().empty());
}

TEST_F(CommentComposerTest, TextsThatAreNotSent)
{
    signIn();
    openComposer(false);
    struct Case {
        const char* name;
        std::string text;
        bool alert;
    };
    // Empty and whitespace-only texts are dropped silently, while a control character or a NUL
    // raise the failure alert; the length constructor keeps the embedded NUL in the last case.
    const std::vector<Case> cases {
        { "nothing", "", false },
        { "spaces and line breaks", "  \n \t \r\n ", false },
        { "a control character", "hello \x1b[31m world", true },
        { "a NUL", std::string("a\0b", 3), true },
    };
    for (const auto& c : cases) {
        composer->textView()->setText(c.text);
        composer->didTapOnSend();
        driver().settle();
        // After each refused text the send button is still the right bar item, so nothing went
        // into sending.
        EXPECT_EQ(composer->navigationItem()->rightBarButtonItem(), composer->sendButton()) << c.name;
        EXPECT_EQ(!driver().alerts().empty(), c.alert) << c.name;
        if (c.alert) {
            EXPECT_EQ(driver().topAlert()->title(), localized("Failed_to_comment"));
            // The alert is dismissed so the next case's alert check starts from no alerts.
            driver().clickDialogButton(localized("OK"));
            driver().settle();
        }
    }
    EXPECT_TRUE(posts().empty());
}

TEST_F(CommentComposerTest, APostIsSentOnceAsTypedAndTheListReloads)
{
    signIn();
    openComposer(false);
    // 9000 characters after leading spaces, to show that the text is neither trimmed nor cut
    // before it is posted.
    const std::string text = "  leading spaces stay " + std::string(9000, 'x');
    composer->textView()->setText(text);
    composer->didTapOnSend();
    // A second tap while the first is on its way sends nothing more.
    composer->didTapOnSend();
    // While the first send is under way the send button is not the right bar item.
    EXPECT_NE(composer->navigationItem()->rightBarButtonItem(), composer->sendButton());
    ASSERT_TRUE(waitSent());
    driver().finishAnimations();
    EXPECT_TRUE(driver().presentedViewControllers().empty());
    EXPECT_TRUE(driver().alerts().empty());
    ASSERT_TRUE(waitLoaded(list));
    const auto sent = posts();
    ASSERT_EQ(sent.size(), 1u);
    // The body keeps the two leading spaces, so the text is posted as typed.
    EXPECT_NE(sent[0].body.find("  leading spaces stay xxx"), std::string::npos);
    ASSERT_GT(rows(*list), 0);
    // The reloaded list must show the new comment as its first row, with its full text.
    EXPECT_TRUE(list->entryAtIndex(0)->content() == text) << "the new comment is not the first";
}

TEST_F(CommentComposerTest, ARefusedPostKeepsTheTextAndTheSendButton)
{
    // A token the service never issued, so the post is refused.
    signIn("not-a-token-the-service-issued");
    openComposer(true);
    composer->textView()->setText("a reply");
    composer->didTapOnSend();
    ASSERT_TRUE(waitSent());
    driver().settle();
    ASSERT_TRUE(driver().topAlert());
    EXPECT_EQ(driver().topAlert()->title(), localized("Failed_to_comment"));
    EXPECT_FALSE(driver().topAlert()->message().empty());
    EXPECT_EQ(composer->navigationItem()->rightBarButtonItem(), composer->sendButton());
    EXPECT_EQ(composer->textView()->text(), "a reply");
    // The composer stays presented, with its text, so the user can try again.
    EXPECT_FALSE(driver().presentedViewControllers().empty());
}

} // namespace
