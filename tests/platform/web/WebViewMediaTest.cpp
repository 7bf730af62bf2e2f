/*
 * Drives a WebView against the sim server's watch pages and checks how each page's media items are
 * posted through the default notification centre. Announcements records every post with its URL,
 * duration, owning view and thread. WebViewMediaTest owns the environment, server, view and
 * recorder, and waits on the main loop for the load to end or for a given count of posts.
 * HeldProbeTest replaces the duration probe with HeldProbes, which queues each probe so a test can
 * change a flag, load about:blank or drop the view before answering. After answering, it runs the
 * main loop to idle so the answer arrives.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/InlineMediaPlayer.h"
#include "platform/web/WebMediaPlayer.h"
#include "platform/web/WebView.h"
#include "tests/support/AppEnvironment.h"
#include "tools/kinora-sim/Server.h"
#include "tools/kinora-sim/WebOnlyVideos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

using platform::web::InlineMediaPlayer;
using platform::web::WebMediaPlayer;
using platform::web::WebView;

namespace {

// Upper bound for every runUntil wait. On timeout runUntil returns false, and the ASSERTs turn
// that into a failure instead of a hang.
constexpr auto kWait = std::chrono::seconds(60);

// One recorded post: the item's URL and probed duration, the view that owns the player, and
// whether the observer ran on the main thread.
struct Announcement {
    std::string url;
    double duration { 0 };
    const WebView* webView { nullptr };
    bool onMainThread { false };
};

// Records every media announcement on the default centre.
class Announcements {
public:
    // The observer is added in the initialiser, so it is registered before any load starts. The
    // fatal ASSERTs inside the lambda only return from the lambda, so a post with no player or
    // item records nothing but still fails the test.
    Announcements()
        : m_token(platform::NotificationCenter::defaultCenter().addObserver(platform::web::kWebMediaTypeAvailableNotification,
            [this](const platform::Notification& note) {
                const auto* player = WebMediaPlayer::fromNotification(note);
                ASSERT_NE(player, nullptr);
                ASSERT_NE(player->item(), nullptr);
                list.push_back({ player->item()->url, player->item()->duration, player->webView(), platform::RunLoop::isMainThread() });
                // onEach runs after the push, so a hook that reloads the view already finds its
                // post at the back of list.
                if (onEach)
                    onEach(list.back());
            }))
    {
    }

    std::vector<Announcement> list;
    // Optional hook called from inside each post; a test uses it to navigate away while the post
    // is being delivered.
    std::function<void(const Announcement&)> onEach;

private:
    platform::ObserverToken m_token;
};

std::string watchPage(const sim::Server& server, const std::string& id)
{
    return server.baseUrl() + "/watch?v=" + id + "&autoplay=1";
}

// Counts the requests the server saw for the media path. Each comparison adds 0 or 1.
std::size_t mediaRequests(const sim::Server& server)
{
    std::size_t count = 0;
    for (const auto& request : server.requests())
        count += request.path == "/videoplayback";
    return count;
}

class WebViewMediaTest : public ::testing::Test {
protected:
    // Starting the server here lets every test build URLs from its base address. A failed start
    // stops the test before any load.
    void SetUp() override { ASSERT_TRUE(server.start().ok()); }

    // Sets both flags that media needs. MediaFlagsTest shows that either flag alone leaves the
    // media unopened.
    void allow()
    {
        webView->setAllowsInlineMediaPlayback(true);
        webView->setMediaPlaybackRequiresUserAction(false);
    }
    bool loaded()
    {
        return environment.mainLoop().runUntil([&] { return !webView->isLoading(); }, kWait);
    }
    bool announced(std::size_t count)
    {
        // Uses >= so that extra posts do not cause a timeout; each test checks exact counts
        // itself.
        return environment.mainLoop().runUntil([&] { return announcements.list.size() >= count; }, kWait);
    }

    // Members are built in declaration order, so the observer is registered last and removed
    // first, after the view has been built.
    kinora::testing::AppEnvironment environment;
    sim::Server server;
    std::shared_ptr<WebView> webView = std::make_shared<WebView>();
    Announcements announcements;
};

// The watch-only videos of the stand-in: the advertisement first, then their media.
struct WatchPageCase {
    const char* name;
    const char* videoId;
    // Differs from videoId only for kWrongDuration, whose second stream belongs to kSourceChildren
    // at 95 seconds.
    const char* mediaOf; // the video whose stream comes second
    double seconds;      // its length
};

// Makes gtest print the case by name instead of as raw bytes in failure messages.
void PrintTo(const WatchPageCase& c, std::ostream* out)
{
    *out << c.name;
}

class WatchPageTest : public WebViewMediaTest, public ::testing::WithParamInterface<WatchPageCase> { };

// Each watch page posts exactly two items: the advertisement at about 30 s, then the page's video
// at its probed length, each within half a second.
TEST_P(WatchPageTest, AnnouncesTheAdvertisementThenTheVideoWithProbedLengths)
{
    const auto& param = GetParam();
    allow();
    webView->loadRequest(platform::net::HttpRequest::get(watchPage(server, param.videoId)));
    ASSERT_TRUE(loaded());
    // announced(2) stops at two or more posts; the ASSERT_EQ that follows rejects a third post
    // that is already present.
    ASSERT_TRUE(announced(2));
    const auto& list = announcements.list;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].url, server.streamUrl(sim::WebOnlyVideos::kAdvert, 18));
    EXPECT_NEAR(list[0].duration, 30.0, 0.5);
    // Resolved against the page's address; the refused first source was passed over.
    EXPECT_EQ(list[1].url, server.streamUrl(param.mediaOf, 18));
    EXPECT_NEAR(list[1].duration, param.seconds, 0.5);
    // Every post must name this view and arrive on the main thread.
    for (const auto& item : list) {
        EXPECT_EQ(item.webView, webView.get());
        EXPECT_TRUE(item.onMainThread);
    }
}

// The last argument names each instance after its case, for example
// WatchOnlyVideos/WatchPageTest.AnnouncesTheAdvertisementThenTheVideoWithProbedLengths/WrongDuration.
INSTANTIATE_TEST_SUITE_P(WatchOnlyVideos, WatchPageTest,
    ::testing::Values(WatchPageCase { "SourceChildren", sim::WebOnlyVideos::kSourceChildren, sim::WebOnlyVideos::kSourceChildren, 95 },
        WatchPageCase { "SrcAttribute", sim::WebOnlyVideos::kSrcAttribute, sim::WebOnlyVideos::kSrcAttribute, 75 },
        WatchPageCase { "WrongDuration", sim::WebOnlyVideos::kWrongDuration, sim::WebOnlyVideos::kSourceChildren, 95 }),
    [](const auto& info) { return std::string(info.param.name); });

// Playback needs both flags; without them the page's media is not even opened.
struct FlagsCase {
    // Every case leaves at least one flag blocking: inline playback off, or user action required,
    // or both.
    const char* name;
    bool inlinePlayback;
    bool requiresUserAction;
};

void PrintTo(const FlagsCase& c, std::ostream* out)
{
    *out << c.name;
}

class MediaFlagsTest : public WebViewMediaTest, public ::testing::WithParamInterface<FlagsCase> { };

TEST_P(MediaFlagsTest, MediaWaitsUntilBothFlagsAllowIt)
{
    webView->setAllowsInlineMediaPlayback(GetParam().inlinePlayback);
    webView->setMediaPlaybackRequiresUserAction(GetParam().requiresUserAction);
    webView->loadRequest(platform::net::HttpRequest::get(watchPage(server, sim::WebOnlyVideos::kSrcAttribute)));
    ASSERT_TRUE(loaded());
    // Drains work left after the load ends, so a late post or fetch would still be caught by the
    // checks below.
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(announcements.list.empty());
    // A count of zero media requests shows the media was never opened, not merely left
    // unannounced.
    EXPECT_EQ(mediaRequests(server), 0u);
    // Allowed later, the loaded page's media plays from its first item.
    allow();
    // Without any reload, the advertisement (30 s) and then the kSrcAttribute video (75 s) follow
    // once both flags allow playback.
    ASSERT_TRUE(announced(2));
    EXPECT_NEAR(announcements.list[0].duration, 30.0, 0.5);
    EXPECT_NEAR(announcements.list[1].duration, 75.0, 0.5);
}

// Covers the defaults and each flag set alone; WatchPageTest covers both flags set together.
INSTANTIATE_TEST_SUITE_P(Flags, MediaFlagsTest,
    ::testing::Values(FlagsCase { "Defaults", false, true }, FlagsCase { "InlineOnly", true, true }, FlagsCase { "NoUserActionOnly", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// A probe the test answers itself, so it can act at any point between opening and report.
class HeldProbes {
public:
    HeldProbes()
    {
        // Each probe is queued with its report callback and a cancelled flag. The DurationProbe
        // returned to the player sets that flag when its lambda runs, which ProbeCancelTest reads.
        InlineMediaPlayer::setDurationProbeForTesting([this](const std::string& url, std::function<void(double)> report) {
            // Shared, so the flag stays readable through pending after the probe object is gone.
            auto cancelled = std::make_shared<bool>(false);
            pending.push_back({ url, std::move(report), cancelled });
            return platform::media::DurationProbe([cancelled] { *cancelled = true; });
        });
    }
    // Clears the hook so that no later probe reaches this object's pending list after it is
    // destroyed.
    ~HeldProbes() { InlineMediaPlayer::setDurationProbeForTesting(nullptr); }

    // Answers the oldest probe as the real one would: on the main run loop.
    void answer(double duration)
    {
        ASSERT_FALSE(pending.empty());
        // The probe leaves pending before its report is posted. Any probe the report triggers
        // therefore appears alone in pending once the loop runs.
        auto probe = std::move(pending.front());
        pending.erase(pending.begin());
        // The report runs only on a later turn of the main loop, which is why each answer is
        // followed by runUntilIdle.
        platform::RunLoop::performOnMain([report = std::move(probe.report), duration] { report(duration); });
    }

    struct Probe {
        std::string url;
        std::function<void(double)> report;
        std::shared_ptr<bool> cancelled;
    };
    // Oldest first; tests read pending[0] as the probe currently under way.
    std::vector<Probe> pending;
};

class HeldProbeTest : public WebViewMediaTest {
protected:
    // Sets both flags, loads the page and runs to idle, so the first probe is already queued when
    // the test answers. Defaults to kSourceChildren.
    void loadWatchPage(const char* id = sim::WebOnlyVideos::kSourceChildren)
    {
        allow();
        webView->loadRequest(platform::net::HttpRequest::get(watchPage(server, id)));
        ASSERT_TRUE(loaded());
        environment.mainLoop().runUntilIdle();
    }

    // Destroyed before the base fixture's members, so the hook is cleared while the view still
    // exists.
    HeldProbes probes;
};

// Exactly one probe is pending at each step: the advertisement, then the video's refused first
// source, then its next source.
TEST_F(HeldProbeTest, OneItemIsOpenedAtATimeAndAFailedSourceFallsBackToTheNext)
{
    loadWatchPage();
    ASSERT_EQ(probes.pending.size(), 1u);
    EXPECT_EQ(probes.pending[0].url, server.streamUrl(sim::WebOnlyVideos::kAdvert, 18));
    probes.answer(30);
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(announcements.list.size(), 1u);
    ASSERT_EQ(probes.pending.size(), 1u);
    // The first source of the video is refused by the media host.
    EXPECT_NE(probes.pending[0].url, server.streamUrl(sim::WebOnlyVideos::kSourceChildren, 18));
    // A negative duration reports a failed open. The player moves to the next source and posts
    // nothing for the failed one.
    probes.answer(-1);
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(probes.pending.size(), 1u);
    EXPECT_EQ(probes.pending[0].url, server.streamUrl(sim::WebOnlyVideos::kSourceChildren, 18));
    EXPECT_EQ(announcements.list.size(), 1u);
    probes.answer(95);
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(announcements.list.size(), 2u);
    // The comparison is exact because the held probe passes 95 through unchanged.
    EXPECT_EQ(announcements.list[1].duration, 95);
    EXPECT_TRUE(probes.pending.empty());
}

TEST_F(HeldProbeTest, LoadingTheBlankPageFromAnObserverEndsTheAnnouncements)
{
    // As a screen that has found its video does: it stops the page from inside the post.
    announcements.onEach = [&](const Announcement&) { webView->loadRequest(platform::net::HttpRequest::get("about:blank")); };
    // The advertisement's post triggers about:blank, so the video is never probed and pending
    // stays empty.
    loadWatchPage();
    probes.answer(30);
    environment.mainLoop().runUntilIdle();
    EXPECT_EQ(announcements.list.size(), 1u);
    EXPECT_TRUE(probes.pending.empty());
    EXPECT_EQ(webView->currentURL(), "about:blank");
    // The blank load fully replaces the watch page: no text is left and nothing is still loading.
    EXPECT_TRUE(webView->pageText().empty());
    EXPECT_FALSE(webView->isLoading());
}

TEST_F(HeldProbeTest, AProbeThatReportsAfterTheBlankPageIsIgnored)
{
    loadWatchPage();
    ASSERT_EQ(probes.pending.size(), 1u);
    webView->loadRequest(platform::net::HttpRequest::get("about:blank"));
    // The report arrives after the page was replaced. It posts nothing and queues no further
    // probe.
    probes.answer(30);
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(announcements.list.empty());
    EXPECT_TRUE(probes.pending.empty());
}

// Requiring user action in the middle of a probe discards the advertisement's answer. Allowing
// playback again reopens the advertisement with a fresh probe, so it is posted once, not twice.
TEST_F(HeldProbeTest, TurningAFlagOffMidProbeHoldsTheItemAndItIsAnnouncedOnce)
{
    loadWatchPage();
    ASSERT_EQ(probes.pending.size(), 1u);
    webView->setMediaPlaybackRequiresUserAction(true);
    probes.answer(30);
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(announcements.list.empty());
    webView->setMediaPlaybackRequiresUserAction(false);
    ASSERT_EQ(probes.pending.size(), 1u);
    // A second probe for the same advertisement URL shows that the item was opened again rather
    // than its old answer being reused.
    EXPECT_EQ(probes.pending[0].url, server.streamUrl(sim::WebOnlyVideos::kAdvert, 18));
    probes.answer(30);
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(announcements.list.size(), 1u);
    EXPECT_EQ(announcements.list[0].url, server.streamUrl(sim::WebOnlyVideos::kAdvert, 18));
}

TEST_F(HeldProbeTest, DestroyingTheViewMidProbeAnnouncesNothing)
{
    loadWatchPage();
    ASSERT_EQ(probes.pending.size(), 1u);
    // Releases the fixture's pointer to the view. The later answer leads to no post.
    webView.reset();
    probes.answer(30);
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(announcements.list.empty());
}

// What ends the page's media ends the probe under way too: its media core does not run on
// for a page nobody shows.
struct CancelCase {
    const char* name;
    // Takes the fixture's pointer by reference so that a case can reset it.
    std::function<void(std::shared_ptr<WebView>&)> end;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class ProbeCancelTest : public HeldProbeTest, public ::testing::WithParamInterface<CancelCase> { };

// Each ending must set the pending probe's cancelled flag at once; it is checked without running
// the loop.
TEST_P(ProbeCancelTest, TheProbeUnderWayIsCancelled)
{
    loadWatchPage();
    ASSERT_EQ(probes.pending.size(), 1u);
    EXPECT_FALSE(*probes.pending[0].cancelled);
    GetParam().end(webView);
    EXPECT_TRUE(*probes.pending[0].cancelled);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProbeCancelTest,
    ::testing::Values(CancelCase { "TheBlankPage", [](auto& view) { view->loadRequest(platform::net::HttpRequest::get("about:blank")); } },
        CancelCase { "ClosingTheView", [](auto& view) { view.reset(); } },
        CancelCase { "AFlagTurnedOff", [](auto& view) { view->setMediaPlaybackRequiresUserAction(true); } }),
    [](const auto& info) { return std::string(info.param.name); });

// Even about:blank reports start and then finish, but only on a later loop turn, and it never
// reaches the server.
TEST_F(HeldProbeTest, TheBlankPageIsReportedLikeALoadedOne)
{
    struct Recorder final : platform::web::WebViewDelegate {
        void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
        void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
        std::vector<std::string> events;
    };
    const auto recorder = std::make_shared<Recorder>();
    webView->setDelegate(recorder);
    webView->loadRequest(platform::net::HttpRequest::get("about:blank"));
    // Not from inside the call: a delegate that stops the page there sees no callbacks.
    EXPECT_TRUE(recorder->events.empty());
    environment.mainLoop().runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "start", "finish" }));
    // No server requests shows that about:blank was handled without the network.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
