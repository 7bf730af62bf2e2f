/*
 * Exercises the video detail play logic against a manual media catalog and player, a real store
 * and history, and a recording view, so each test can drive playback by hand and check the
 * outcome. The fixture installs the catalog as the player factory and replaces the address
 * resolver with one that only records the requested video ID. Each test therefore answers
 * resolutions itself through didFetchVideoInfo, failedFetchVideoInfo or playWithVideoInfo, and
 * advances the test clock with run. Parameterized suites cover the quality rule, the web
 * fallback's duration window, saved positions, unopened players and playlist navigation.
 */
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/net/FileURL.h"
#include "platform/foundation/Directories.h"
#include "playback/YCPlaybackNotifications.h"
#include "playback/YCVideoDetailPlayback.h"
#include "tests/cache/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace kinora::testing {
namespace {

using namespace std::chrono_literals;

// Builds one resolver record whose URL ends in its title, so a test can tell from the playing URL
// which quality was chosen.
platform::Dictionary record(const std::string& title)
{
    platform::Dictionary info;
    info["title"] = title;
    info["url"] = "http://127.0.0.1/stream/" + title;
    return info;
}

// Keeps the order of the titles, which the tests compare against qualitySelections.
std::vector<platform::Dictionary> records(const std::vector<std::string>& titles)
{
    std::vector<platform::Dictionary> list;
    for (const auto& title : titles)
        list.push_back(record(title));
    return list;
}

// What the play logic asked of its screen.
class ViewLog final : public YCVideoDetailPlaybackView {
public:
    // Records the record's title, "?" when the title is not a string, or "none" when no record was
    // passed.
    void tryToDownload(const std::optional<platform::Dictionary>& info) override
    {
        downloads.push_back(info ? info->at("title").asString() ? *info->at("title").asString() : "?" : "none");
    }
    void loadWebPage(const std::string& url) override { pages.push_back(url); }
    // Logged as "about:blank" so tests can check that the fallback page was stopped with
    // pages.back().
    void stopWebPage() override { pages.push_back("about:blank"); }
    void setPlayButtonVisible(bool visible) override { playButtonVisible = visible; }
    void selectPlaylistRow(int row) override { selectedRows.push_back(row); }
    void loadNextPlaylistPage() override { ++pageLoads; }
    // A nullopt key means the mask was cleared.
    void setLoadingMaskText(const std::optional<std::string>& key) override { mask = key; }

    std::vector<std::string> downloads;
    std::vector<std::string> pages;
    std::vector<int> selectedRows;
    // Counts requests for another playlist page; the view never answers them.
    int pageLoads { 0 };
    // Starts true so that a test hiding the button can see the play logic show it again.
    bool playButtonVisible { true };
    // Starts at a non-empty key so that clearing the mask shows up as nullopt.
    std::optional<std::string> mask { "loading" };
};

// The play logic on manual players and a real store; resolutions are answered by the test.
class DetailPlaybackTest : public StoreTest {
protected:
    // The catalog's default duration has to be set before any player opens, because opened media
    // take their length from it.
    void SetUp() override
    {
        StoreTest::SetUp();
        m_catalog->setDefaultDuration(600.0);
        m_catalog->installAsFactory();
        m_playback = YCVideoDetailPlayback::make(m_services.cache, m_services.history, m_view);
        // Returns no fetch handle and starts no request; m_resolved only shows which IDs the play
        // logic asked for.
        m_playback->setResolverStarter([this](std::weak_ptr<YCContentURLFetchServiceDelegate>, const std::string& videoID) -> std::shared_ptr<void> {
            m_resolved.push_back(videoID);
            return nullptr;
        });
    }

    void TearDown() override
    {
        // The playback goes first so that whatever it does on release runs while the player
        // factory and the store still exist.
        m_playback.reset();
        platform::media::resetMediaPlayerFactory();
        StoreTest::TearDown();
    }

    // Entries default to 600 s, matching the catalog's default media length, so percentage rules
    // act on the same length.
    FeedVideoFields entry(int n, std::int64_t duration = 600) { return { id(n), "Title " + std::to_string(n), "Author", "", duration }; }

    // Lets the manual player open its item and play `seconds` of it.
    void run(platform::Clock::Duration elapsed = 0s)
    {
        // The first pass lets pending work such as opening the item finish before time moves, so
        // the advance counts as playing time.
        m_env.mainLoop().runUntilIdle();
        if (elapsed > 0s)
            m_env.clock().advance(elapsed);
        // The second pass delivers timers and events that the advance made due.
        m_env.mainLoop().runUntilIdle();
    }

    std::optional<std::string> playingURL() const
    {
        // No player yet, for example while a resolution is pending, gives nullopt rather than an
        // empty URL.
        const auto& player = m_playback->moviePlayerController();
        if (!player)
            return std::nullopt;
        return player->contentURL();
    }

    // Fills m_entries with entries 100 to 100 + count - 1, so row r of the playlist is video
    // id(100 + r).
    std::vector<std::string> playlistOf(int count)
    {
        std::vector<std::string> ids;
        std::vector<FeedVideoFields> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(entry(100 + i));
        m_entries = entries;
        return ids;
    }

    // Installed as the media player factory in SetUp, so every player the playback creates is a
    // manual one driven by the test clock.
    std::shared_ptr<platform::media::ManualMediaCatalog> m_catalog = std::make_shared<platform::media::ManualMediaCatalog>();
    std::shared_ptr<ViewLog> m_view = std::make_shared<ViewLog>();
    std::shared_ptr<YCVideoDetailPlayback> m_playback;
    // Video IDs in the order the play logic asked to resolve them.
    std::vector<std::string> m_resolved;
    std::vector<FeedVideoFields> m_entries;
};

// ---- The quality rule picks the stream that plays.

struct QualityCase {
    std::string name;
    // Index into the quality ladder; the cases use 0 for 240p, 1 for 360p, 2 for 720p and 3 for
    // 1080p.
    int preference;
    std::vector<std::string> available;
    std::string played;
};

// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const QualityCase& c, std::ostream* os) { *os << c.name; }

class QualityRuleTest : public DetailPlaybackTest, public ::testing::WithParamInterface<QualityCase> { };

// The player is only created once the addresses arrive, so before didFetchVideoInfo there is none.
TEST_P(QualityRuleTest, PlaysTheChosenStream)
{
    const auto& c = GetParam();
    Preferences::setInteger(c.preference, keys::kPlaybackQuality);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    ASSERT_EQ(m_resolved, std::vector<std::string> { id(1) });
    EXPECT_FALSE(m_playback->moviePlayerController());
    m_playback->didFetchVideoInfo(records(c.available));
    EXPECT_EQ(m_playback->currentQuality(), c.played);
    EXPECT_EQ(playingURL(), "http://127.0.0.1/stream/" + c.played);
    // The offered qualities keep the resolver's order and contain nothing beyond it.
    EXPECT_EQ(m_playback->qualitySelections(), c.available);
}

// The rule takes the wanted quality if it is there, otherwise the next better one, otherwise the
// best that exists: wanting 720p among 240p, 360p and 1080p gives 1080p, and wanting 1080p among
// 240p and 360p gives 360p.
INSTANTIATE_TEST_SUITE_P(Preferences, QualityRuleTest,
    ::testing::Values(QualityCase { "Wants720pGetsNextBetter1080p", 2, { "240p", "360p", "1080p" }, "1080p" },
        QualityCase { "Wants1080pGetsBestThere360p", 3, { "240p", "360p" }, "360p" },
        QualityCase { "Wants240pGets240p", 0, { "240p", "360p", "720p" }, "240p" },
        QualityCase { "Wants360pExactly", 1, { "240p", "360p", "720p" }, "360p" }),
    [](const auto& info) { return info.param.name; });

// A finished download starts playing inside tryToPlay itself, before any address is resolved.
TEST_F(DetailPlaybackTest, ADownloadedCopyPlaysAtOnceAndTheResolvedStreamsAreOnlyAppended)
{
    const auto stored = addVideo(id(1), KNVideoState::Finished);
    ASSERT_TRUE(stored);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    const auto local = m_playback->moviePlayerController();
    ASSERT_TRUE(local);
    // rfind with position 0 checks that the URL starts with the file scheme.
    EXPECT_EQ(local->contentURL().rfind("file://", 0), 0u) << local->contentURL();
    EXPECT_EQ(m_playback->qualitySelections(), std::vector<std::string> { YCVideoDetailPlayback::localTitle("360p") });
    // The resolver still runs; its answer is offered but does not replace the local copy.
    ASSERT_EQ(m_resolved.size(), 1u);
    m_playback->didFetchVideoInfo(records({ "240p", "720p" }));
    EXPECT_EQ(m_playback->moviePlayerController(), local);
    // The resolved qualities are appended after the local title, without reordering it.
    EXPECT_EQ(m_playback->qualitySelections(), (std::vector<std::string> { YCVideoDetailPlayback::localTitle("360p"), "240p", "720p" }));
    EXPECT_EQ(m_playback->currentQuality(), YCVideoDetailPlayback::localTitle("360p"));
}

TEST_F(DetailPlaybackTest, ADownloadedCopyUnderAnOddFolderPlaysFromItsFile)
{
    // A "%41" that must not turn into "A", a "#" that must not start a fragment, spaces.
    auto directories = platform::Directories::current();
    // The folder name holds a percent sequence, a hash and spaces, which the file URL must encode
    // so that it decodes back to the exact stored path.
    directories.documents = m_env.home() / "my %41 videos #1";
    platform::Directories::setCurrent(directories);
    const auto stored = addVideo(id(1), KNVideoState::Finished);
    ASSERT_TRUE(stored);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    ASSERT_TRUE(m_playback->moviePlayerController());
    const auto url = m_playback->moviePlayerController()->contentURL();
    // Comparing the decoded path with the store's path catches both missing and double escaping.
    EXPECT_EQ(platform::net::pathOfFileURL(url), *stored->path()) << url;
}

// Only a copy in the finished state counts as local; a queued one is neither played nor offered as
// a quality.
TEST_F(DetailPlaybackTest, AQueuedButUnfinishedCopyIsNotPlayed)
{
    addVideo(id(1), KNVideoState::Queued);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    EXPECT_FALSE(m_playback->moviePlayerController());
    EXPECT_TRUE(m_playback->qualitySelections().empty());
}

// ---- The web fallback accepts only media of the video's duration.

struct WebCase {
    std::string name;
    // Each duration becomes one media item the page reports, posted in this order.
    std::vector<double> items; // durations the page offers, in order
    // nullopt means no item is accepted and the fallback keeps waiting.
    std::optional<int> accepted; // index of the item that plays
};

void PrintTo(const WebCase& c, std::ostream* os) { *os << c.name; }

class WebFallbackTest : public DetailPlaybackTest, public ::testing::WithParamInterface<WebCase> { };

TEST_P(WebFallbackTest, PlaysTheItemOfMatchingDuration)
{
    const auto& c = GetParam();
    // A video of 100 s, so the cases can probe the edges of the accepted window around it.
    m_playback->setVideo(entry(1, 100));
    m_playback->tryToPlay();
    // A failed resolution switches to loading the mobile watch page and waiting for the media it
    // reports.
    m_playback->failedFetchVideoInfo();
    ASSERT_EQ(m_view->pages, std::vector<std::string> { YCVideoDetailPlayback::mobileWatchPageURL(id(1)) });
    EXPECT_TRUE(m_playback->isFetchingByWebView());
    for (std::size_t i = 0; i < c.items.size(); ++i) {
        const platform::web::WebMediaPlayer item(nullptr, { "http://127.0.0.1/web/" + std::to_string(i), c.items[i] });
        // Each item is posted as a notification one at a time, the way the page would report it.
        platform::NotificationCenter::defaultCenter().post(kWebMediaTypeAvailableNotification, &item);
    }
    if (c.accepted) {
        EXPECT_EQ(playingURL(), "http://127.0.0.1/web/" + std::to_string(*c.accepted));
        // Media from the page is offered as the single quality 360p.
        EXPECT_EQ(m_playback->qualitySelections(), std::vector<std::string> { "360p" });
        EXPECT_FALSE(m_playback->isFetchingByWebView());
        // Accepting an item also stops the page, which the log records as about:blank.
        EXPECT_EQ(m_view->pages.back(), "about:blank");
    } else {
        EXPECT_FALSE(m_playback->moviePlayerController());
        EXPECT_TRUE(m_playback->isFetchingByWebView());
    }
}

// For a 100 s video the window accepts 95 s and 105.9 s but rejects 94 s and 106 s, so an
// advertisement of 30 s before the real item is skipped and 100.4 s is taken.
INSTANTIATE_TEST_SUITE_P(Durations, WebFallbackTest,
    ::testing::Values(WebCase { "FiveSecondsShortIsTheVideo", { 95.0 }, 0 }, WebCase { "SixSecondsShortIsNot", { 94.0 }, std::nullopt },
        WebCase { "AdvertisementFirstIsSkipped", { 30.0, 100.4 }, 1 }, WebCase { "LongerWithinTruncationIsTheVideo", { 105.9 }, 0 },
        WebCase { "SixSecondsLongIsNot", { 106.0 }, std::nullopt }, WebCase { "OnlyAnAdvertisementStaysInTheFallback", { 30.0, 30.0 }, std::nullopt }),
    [](const auto& info) { return info.param.name; });

TEST_F(DetailPlaybackTest, AnotherPlayerStartingEndsTheWebFallback)
{
    m_playback->setVideo(entry(1, 100));
    m_playback->tryToPlay();
    m_playback->failedFetchVideoInfo();
    m_view->playButtonVisible = false;
    int other = 0;
    // The notification is posted with an object other than this playback, which makes it count as
    // someone else starting.
    platform::NotificationCenter::defaultCenter().post(kYCPlaybackWillPlayNotification, &other);
    EXPECT_FALSE(m_playback->isFetchingByWebView());
    // Ending the fallback shows the play button again.
    EXPECT_TRUE(m_view->playButtonVisible);
}

// ---- Positions are saved when the player goes and resumed by the next start.

struct PositionCase {
    std::string name;
    double watched;
    double saved;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class PositionTest : public DetailPlaybackTest, public ::testing::WithParamInterface<PositionCase> { };

TEST_P(PositionTest, SavesThePositionAndResumesFromIt)
{
    const auto& c = GetParam();
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    // Milliseconds are used so that fractional watched times could be played exactly; 587 s
    // becomes 587000 ms.
    run(std::chrono::milliseconds(static_cast<long>(c.watched * 1000)));
    ASSERT_NEAR(m_playback->moviePlayerController()->currentPlaybackTime(), c.watched, 0.01);
    // Removing the player is what stores its position in the history.
    m_playback->removeMoviePlayerController();
    EXPECT_NEAR(m_services.history->lastPlayedPositionOfVideo(entry(1)), c.saved, 0.01);

    // A fresh start on the same entry seeks to the stored position once the new player opens.
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run();
    EXPECT_NEAR(m_playback->moviePlayerController()->currentPlaybackTime(), c.saved, 0.01);
}

// Positions within the last 2 % of the 600 s media count as finished and are stored as 0, so the
// next start begins at the start.
INSTANTIATE_TEST_SUITE_P(Positions, PositionTest,
    // 98 % of 600 s is 588 s: 590 s is already within the last 2 %.
    ::testing::Values(PositionCase { "JustBeforeTheLastTwoPercentIsKept", 587.0, 587.0 }, PositionCase { "TenSecondsBeforeTheEndStartsOver", 590.0, 0.0 },
        PositionCase { "FiveSecondsBeforeTheEndStartsOver", 595.0, 0.0 },
        PositionCase { "EarlyIsKept", 30.0, 30.0 }),
    [](const auto& info) { return info.param.name; });

// A player that goes before its media has opened knows no position: whatever ends it,
// the stored position stays.
class UnopenedPlayerTest;

struct UnopenedCase {
    std::string name;
    // Runs the way the player ends; it receives the test for helpers and the playback for direct
    // calls.
    std::function<void(UnopenedPlayerTest&, YCVideoDetailPlayback&)> trigger;
};

void PrintTo(const UnopenedCase& c, std::ostream* os) { *os << c.name; }

class UnopenedPlayerTest : public DetailPlaybackTest, public ::testing::WithParamInterface<UnopenedCase> {
public:
    // Makes the manual player report an open failure, as if the stream could not be read.
    static void failToOpen(YCVideoDetailPlayback& playback)
    {
        std::static_pointer_cast<platform::media::ManualMediaPlayer>(playback.moviePlayerController()->mediaPlayer())
            ->failPlayback(platform::Error("test", 1, "cannot open"));
    }
    // Public wrappers, because the trigger lambdas sit outside the class and cannot reach the
    // protected run and m_playback.
    void runForTest() { run(); }
    void resetPlayback() { m_playback.reset(); }
};

TEST_P(UnopenedPlayerTest, ASaved500sStays500)
{
    // The history needs the video row before a position can be stored for it.
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo(entry(1)).ok());
    m_services.history->updatePosition(500.0, entry(1));
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "240p", "360p", "720p" }));
    // No run has happened, so the player exists but its media has not opened yet.
    ASSERT_TRUE(m_playback->moviePlayerController());
    GetParam().trigger(*this, *m_playback);
    // In every case the stored 500 s must not be replaced by the unopened player's position.
    EXPECT_NEAR(m_services.history->lastPlayedPositionOfVideo(entry(1)), 500.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Triggers, UnopenedPlayerTest,
    ::testing::Values(UnopenedCase { "TheStreamFailsToOpen", [](auto& test, auto& playback) {
                          UnopenedPlayerTest::failToOpen(playback);
                          test.runForTest();
                          // The failure removes the player only after the main loop has delivered
                          // it.
                          EXPECT_FALSE(playback.moviePlayerController());
                      } },
        UnopenedCase { "QuitDuringStartUp", [](auto&, auto& playback) { playback.removeMoviePlayerController(); } },
        UnopenedCase { "LeavingTheScreen", [](auto& test, auto&) { test.resetPlayback(); } },
        UnopenedCase { "SwitchingQualityTwiceBeforeTheNewPlayerOpens", [](auto& test, auto& playback) {
                          // The first player opens here, then each switch creates a replacement
                          // that is removed again before it has opened.
                          test.runForTest();
                          playback.switchToQualityAtIndex(0);
                          playback.switchToQualityAtIndex(2);
                      } },
        UnopenedCase { "AnotherPlayerStarting", [](auto&, auto&) {
                          int other = 0;
                          platform::NotificationCenter::defaultCenter().post(kYCPlaybackWillPlayNotification, &other);
                      } }),
    [](const auto& info) { return info.param.name; });

TEST_F(DetailPlaybackTest, APlaylistSwitchSavesThePositionToTheEntryThatPlayed)
{
    playlistOf(3);
    m_playback->setPlaylist("List", 0);
    // Finishing the load starts the entry at the requested row, which the test then answers with
    // one quality.
    m_playback->playlistDidFinishLoading(m_entries, false);
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run(120s);
    // Switching rows saves the position to the entry that was playing, not to the newly selected
    // one.
    m_playback->playlistDidSelectVideoAtIndex(1);
    EXPECT_NEAR(m_services.history->lastPlayedPositionOfVideo(m_entries[0]), 120.0, 0.01);
    EXPECT_NEAR(m_services.history->lastPlayedPositionOfVideo(m_entries[1]), 0.0, 0.01);
}

TEST_F(DetailPlaybackTest, AnotherPlayerStartingRemovesThisOneAndSavesItsPosition)
{
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run(42s);
    // A second playback with no view, whose resolver also starts nothing, stands in for another
    // screen.
    auto other = YCVideoDetailPlayback::make(m_services.cache, m_services.history, {});
    other->setResolverStarter([](auto, const auto&) { return std::shared_ptr<void> {}; });
    other->setVideo(entry(2));
    other->tryToPlay();
    // Its player starting announces itself, which makes the first playback remove its own player.
    other->didFetchVideoInfo(records({ "360p" }));
    EXPECT_FALSE(m_playback->moviePlayerController());
    EXPECT_TRUE(other->moviePlayerController());
    // Removing the player saved its 42 s and showed this screen's play button again.
    EXPECT_NEAR(m_services.history->lastPlayedPositionOfVideo(entry(1)), 42.0, 0.01);
    EXPECT_TRUE(m_view->playButtonVisible);
}

TEST_F(DetailPlaybackTest, SwitchingToThePlayingQualityDoesNothingAndAnotherContinuesAtThePosition)
{
    m_playback->setVideo(entry(1));
    // Preference 1 is 360p, which sits at index 1 of the three qualities below.
    Preferences::setInteger(1, keys::kPlaybackQuality);
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "240p", "360p", "720p" }));
    run(100s);
    const auto first = m_playback->moviePlayerController();
    m_playback->switchToQualityAtIndex(1);
    // Picking the quality that already plays keeps the same player object.
    EXPECT_EQ(m_playback->moviePlayerController(), first);
    m_playback->switchToQualityAtIndex(2);
    ASSERT_NE(m_playback->moviePlayerController(), first);
    run();
    EXPECT_EQ(m_playback->currentQuality(), "720p");
    // The new player resumes at the old player's 100 s.
    EXPECT_NEAR(m_playback->moviePlayerController()->currentPlaybackTime(), 100.0, 0.01);
}

TEST_F(DetailPlaybackTest, ARecordWithoutAnAddressAlertsAfterTheHistoryHasTheVideo)
{
    m_playback->setVideo(entry(1));
    platform::Dictionary broken;
    broken["title"] = "360p";
    // A record without a url cannot play; the video is still added to the history before the alert
    // is shown.
    m_playback->playWithVideoInfo(broken);
    EXPECT_FALSE(m_playback->moviePlayerController());
    EXPECT_TRUE(m_services.history->videoForID(id(1)));
    ASSERT_EQ(alertTexts().size(), 1u);
    // Alerts are recorded as title, message and button joined by " | ".
    EXPECT_EQ(alertTexts()[0], localized("Error_Playback_Failed") + " | " + localized("Error_Playback_Failed_Detail") + " | " + localized("OK"));
}

TEST_F(DetailPlaybackTest, APlaybackFailureRemovesThePlayerAndSaysWhy)
{
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run(20s);
    std::static_pointer_cast<platform::media::ManualMediaPlayer>(m_playback->moviePlayerController()->mediaPlayer())
        ->failPlayback(platform::Error("test", 1, "connection lost"));
    run();
    EXPECT_FALSE(m_playback->moviePlayerController());
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_EQ(alertTexts()[0], localized("Error_Playback_Failed") + " | connection lost | " + localized("OK"));
    // The position reached before the failure, 20 s, is saved.
    EXPECT_NEAR(m_services.history->lastPlayedPositionOfVideo(entry(1)), 20.0, 0.01);
}

TEST_F(DetailPlaybackTest, TheAutomaticDownloadStartsOneSecondAfterTheAddressesInItsOwnQuality)
{
    Preferences::setBool(true, keys::kAutoDownload);
    // Automatic downloads use their own quality preference; 2 picks 720p here, whatever the
    // playback quality is.
    Preferences::setInteger(2, keys::kAutoDownloadQuality);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "240p", "360p", "720p" }));
    // The clock is stepped by hand to land 1 ms before and then exactly at the one second delay.
    m_env.clock().advance(999ms);
    m_env.mainLoop().runUntilIdle();
    EXPECT_TRUE(m_view->downloads.empty());
    m_env.clock().advance(1ms);
    m_env.mainLoop().runUntilIdle();
    EXPECT_EQ(m_view->downloads, std::vector<std::string> { "720p" });
}

TEST_F(DetailPlaybackTest, NoAutomaticDownloadOfAVideoTheStoreHas)
{
    Preferences::setBool(true, keys::kAutoDownload);
    // Any copy in the store, even a queued one, prevents an automatic download.
    addVideo(id(1), KNVideoState::Queued);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run(2s);
    EXPECT_TRUE(m_view->downloads.empty());
}

// ---- Single video: the end and prev.

TEST_F(DetailPlaybackTest, TheEndOfASingleVideoRewindsOrRepeats)
{
    m_playback->setVideo(entry(1, 60));
    // The media length is set for this URL only, so the end arrives after 60 s.
    m_catalog->setDuration("http://127.0.0.1/stream/360p", 60.0);
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    // Without repeat, the end leaves the player in place, rewound to 0 and not playing.
    run(61s);
    ASSERT_TRUE(m_playback->moviePlayerController());
    EXPECT_NEAR(m_playback->moviePlayerController()->currentPlaybackTime(), 0.0, 0.01);
    EXPECT_NE(m_playback->moviePlayerController()->playbackState(), YCMoviePlayerController::Playing);

    m_playback->setRepeatMode(true);
    m_playback->play();
    run(61s);
    EXPECT_EQ(m_playback->moviePlayerController()->playbackState(), YCMoviePlayerController::Playing);
    // With repeat, the 61 s run passes the end and playback restarts, so only about a second has
    // played.
    EXPECT_LT(m_playback->moviePlayerController()->currentPlaybackTime(), 2.0);
}

// ---- Playlists.

struct PrevCase {
    std::string name;
    int row;
    double at;
    bool repeat;
    // The row selected after prev.
    int expectedRow; // the row playing afterwards
    // Checked only when true: the player must then be less than a second into its entry.
    bool rewound;    // the position went back to 0
};

void PrintTo(const PrevCase& c, std::ostream* os) { *os << c.name; }

class PlaylistPrevTest : public DetailPlaybackTest, public ::testing::WithParamInterface<PrevCase> { };

TEST_P(PlaylistPrevTest, PrevRestartsOrGoesBack)
{
    const auto& c = GetParam();
    playlistOf(3);
    m_playback->setPlaylist("List", c.row);
    m_playback->playlistDidFinishLoading(m_entries, false);
    m_playback->didFetchVideoInfo(records({ "360p" }));
    m_playback->setRepeatMode(c.repeat);
    // Playing time picks the behaviour: after 12 s prev restarts the entry, after 8 s it moves to
    // the previous row.
    run(std::chrono::milliseconds(static_cast<long>(c.at * 1000)));
    m_playback->prev();
    // Gives the switch or the seek time to take effect before the checks.
    run(500ms);
    EXPECT_EQ(m_playback->selectedRow(), c.expectedRow);
    if (c.rewound) {
        ASSERT_TRUE(m_playback->moviePlayerController());
        EXPECT_LT(m_playback->moviePlayerController()->currentPlaybackTime(), 1.0);
    }
}

// On the first row with no previous entry, prev rewinds; with repeat it wraps to the last row, 2.
INSTANTIATE_TEST_SUITE_P(Prev, PlaylistPrevTest,
    ::testing::Values(PrevCase { "At12sRestartsTheEntry", 1, 12.0, false, 1, true }, PrevCase { "At8sGoesToThePreviousEntry", 1, 8.0, false, 0, false },
        PrevCase { "At8sOnTheFirstEntryRewinds", 0, 8.0, false, 0, true }, PrevCase { "At8sOnTheFirstEntryWithRepeatGoesToTheLast", 0, 8.0, true, 2, false }),
    [](const auto& info) { return info.param.name; });

TEST_F(DetailPlaybackTest, PrevOutsideAPlaylistRewinds)
{
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run(5s);
    m_playback->prev();
    // Outside a playlist the rewind takes effect at once, without running the loop.
    EXPECT_LT(m_playback->moviePlayerController()->currentPlaybackTime(), 0.01);
}

struct PlaylistEndCase {
    std::string name;
    bool repeat;
    bool fullscreen;
};

void PrintTo(const PlaylistEndCase& c, std::ostream* os) { *os << c.name; }

class PlaylistEndTest : public DetailPlaybackTest, public ::testing::WithParamInterface<PlaylistEndCase> { };

TEST_P(PlaylistEndTest, TheEndOfTheLastEntry)
{
    const auto& c = GetParam();
    playlistOf(3);
    // Set after SetUp but before the player opens, so the last entry ends after 60 s.
    m_catalog->setDefaultDuration(60.0);
    m_playback->setPlaylist("List", 2);
    m_playback->playlistDidFinishLoading(m_entries, false);
    m_playback->didFetchVideoInfo(records({ "360p" }));
    m_playback->setRepeatMode(c.repeat);
    run();
    // The second argument is false here and true in the user's exit in
    // FullScreenHappensAutomaticallyOncePerPlayer.
    m_playback->moviePlayerController()->setFullscreen(c.fullscreen, false);
    run(61s);
    if (!c.repeat) {
        // Without repeat the last entry's end removes the player and leaves the selection on it.
        EXPECT_FALSE(m_playback->moviePlayerController());
        EXPECT_EQ(m_playback->selectedRow(), 2);
        return;
    }
    EXPECT_EQ(m_playback->selectedRow(), 0);
    // The wrapped first entry needs its own resolution answered before a player exists.
    m_playback->didFetchVideoInfo(records({ "360p" }));
    ASSERT_TRUE(m_playback->moviePlayerController());
    run(500ms);
    // The next player keeps the fullscreen state the previous one had.
    EXPECT_EQ(m_playback->moviePlayerController()->isFullscreen(), c.fullscreen);
}

INSTANTIATE_TEST_SUITE_P(End, PlaylistEndTest,
    ::testing::Values(PlaylistEndCase { "WithoutRepeatRemovesThePlayer", false, false }, PlaylistEndCase { "WithRepeatPlaysTheFirst", true, false },
        PlaylistEndCase { "WithRepeatFullScreenStaysFullScreen", true, true }),
    [](const auto& info) { return info.param.name; });

TEST_F(DetailPlaybackTest, AStartBeyondTheLoadedEntriesLoadsTheNextPageFirst)
{
    playlistOf(50);
    // Row 60 lies beyond the 50 loaded entries, so the playlist asks for another page before
    // resolving anything.
    m_playback->setPlaylist("List", 60);
    m_playback->playlistDidFinishLoading(m_entries, true);
    EXPECT_EQ(m_view->pageLoads, 1);
    EXPECT_TRUE(m_resolved.empty());
    std::vector<FeedVideoFields> more = m_entries;
    for (int i = 50; i < 100; ++i)
        more.push_back(entry(100 + i));
    // With 100 entries loaded the start row exists: it is selected, its video id(160) is resolved
    // and the loading mask is cleared.
    m_playback->playlistDidFinishLoading(more, true);
    EXPECT_EQ(m_view->selectedRows, std::vector<int> { 60 });
    EXPECT_EQ(m_resolved, std::vector<std::string> { id(160) });
    EXPECT_EQ(m_view->mask, std::nullopt);
}

TEST_F(DetailPlaybackTest, AnEmptyPlaylistSaysSo)
{
    m_playback->setPlaylist("List", 0);
    m_playback->playlistDidFinishLoading({}, false);
    // The mask shows the key for an empty playlist rather than clearing.
    EXPECT_EQ(m_view->mask, "No_Video_In_Playlist");
}

// ---- The movie player itself.

TEST_F(DetailPlaybackTest, APauseCausedByGoingToTheBackgroundIsUndone)
{
    Preferences::setBool(true, keys::kAllowBackgroundVideo);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run(1s);
    const auto player = m_playback->moviePlayerController();
    player->pause();
    // A pause shortly before entering the background is treated as caused by it and undone when
    // background video is allowed.
    run(500ms);
    platform::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(player->playbackState(), YCMoviePlayerController::Playing);

    player->pause();
    // A pause 2 s before entering the background counts as the user's, so it stays.
    run(2s);
    platform::NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(player->playbackState(), YCMoviePlayerController::Paused);
}

TEST_F(DetailPlaybackTest, FullScreenHappensAutomaticallyOncePerPlayer)
{
    Preferences::setBool(true, keys::kAutoFullscreen);
    m_playback->setVideo(entry(1));
    m_playback->tryToPlay();
    m_playback->didFetchVideoInfo(records({ "360p" }));
    run();
    const auto player = m_playback->moviePlayerController();
    EXPECT_TRUE(player->isFullscreen());
    // After the user leaves fullscreen, neither the seek nor further playing makes the same player
    // go fullscreen again.
    player->setFullscreen(false, true);
    player->setCurrentPlaybackTime(10.0);
    run(1s);
    EXPECT_FALSE(player->isFullscreen());
    EXPECT_TRUE(m_playback->hasAutoFullscreened());
}

} // namespace
} // namespace kinora::testing
