/*
 * Tests ManualMediaPlayer, driven by a manual clock and a ManualMediaCatalog that decides which
 * addresses open and with what duration, failure or picture size. Each test opens an item and lets
 * the run loop deliver the open. It then moves the clock and checks position, rate and the events
 * a Recorder logs as strings. The fixture installs its own run loop as the main one and clears it
 * in TearDown after dropping the player.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "platform/media/MediaPlayerObserver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace platform::media;
using namespace std::chrono_literals;

namespace {

// Truncates status, rate and times to integers so logs compare exactly. For example, rate 1.0 at
// 28.4 seconds logs as "rate 1 at 28".
class Recorder final : public MediaPlayerObserver {
public:
    void playerStatusDidChange(MediaPlayer&, PlayerStatus status) override { log.push_back("status " + std::to_string(int(status))); }
    void playerRateDidChange(MediaPlayer& player, float rate) override
    {
        log.push_back("rate " + std::to_string(int(rate)) + " at " + std::to_string(int(player.currentTime())));
    }
    void playerItemDidFinish(MediaPlayer& player, const std::optional<Error>& error) override
    {
        log.push_back((error ? "failed " + std::to_string(error->code()) : std::string("finished")) + " at "
            + std::to_string(int(player.currentTime())));
    }
    std::vector<std::string> log;
};

class ManualMediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>();
        loop = std::make_shared<RunLoop>(clock);
        RunLoop::setMain(loop);
        catalog = std::make_shared<ManualMediaCatalog>();
        // Only a.mp4 gets a duration, 30 seconds; other addresses are unknown unless a test adds
        // them.
        catalog->setDuration("file:///a.mp4", 30.0);
        player = catalog->makePlayer();
        recorder = std::make_shared<Recorder>();
        player->addObserver(recorder);
    }
    void TearDown() override
    {
        // The player is dropped while its run loop is still the main one.
        player.reset();
        RunLoop::setMain(nullptr);
    }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<ManualMediaCatalog> catalog;
    std::shared_ptr<ManualMediaPlayer> player;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(ManualMediaPlayerTest, OpensOnTheNextTurnOfTheRunLoop)
{
    player->replaceCurrentItem("file:///a.mp4");
    // The open is deferred: until the loop runs, the status stays Unknown and the duration reads
    // -1.
    EXPECT_EQ(player->status(), PlayerStatus::Unknown);
    EXPECT_EQ(player->duration(), -1.0);
    loop->runUntilIdle();
    EXPECT_EQ(player->status(), PlayerStatus::ReadyToPlay);
    EXPECT_EQ(player->duration(), 30.0);
    // 1 is the integer value of ReadyToPlay; only the change to ready is logged.
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "status 1" }));
}

TEST_F(ManualMediaPlayerTest, AnUnknownOrFailingAddressFailsToOpen)
{
    catalog->setOpenFailure("file:///broken.mp4", Error("test", 7));
    // An address the catalog doesn't know fails just like one given an open failure; the last
    // error carries the configured code 7.
    for (const char* url : { "file:///missing.mp4", "file:///broken.mp4" }) {
        player->replaceCurrentItem(std::string(url));
        loop->runUntilIdle();
        EXPECT_EQ(player->status(), PlayerStatus::Failed) << url;
        EXPECT_TRUE(player->error()) << url;
    }
    EXPECT_EQ(player->error()->code(), 7);
}

TEST_F(ManualMediaPlayerTest, ReplacingBeforeTheOpenLandsOpensOnlyTheNewItem)
{
    catalog->setDuration("file:///b.mp4", 12.0);
    player->replaceCurrentItem("file:///a.mp4");
    // Replacing before the loop runs drops the first open, so only one ready status is logged and
    // the duration is b's 12.
    player->replaceCurrentItem("file:///b.mp4");
    loop->runUntilIdle();
    EXPECT_EQ(player->duration(), 12.0);
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "status 1" }));
}

struct MotionCase {
    const char* name;
    float rate;
    double start;
    Clock::Duration elapsed;
    double expected;
};

void PrintTo(const MotionCase& c, std::ostream* out) { *out << c.name; }

class ManualMediaPlayerMotion : public ManualMediaPlayerTest, public ::testing::WithParamInterface<MotionCase> { };

TEST_P(ManualMediaPlayerMotion, PositionMovesByRateTimesManualTime)
{
    const auto& c = GetParam();
    player->replaceCurrentItem("file:///a.mp4");
    loop->runUntilIdle();
    player->seek(c.start);
    player->setRate(c.rate);
    clock->advance(c.elapsed);
    EXPECT_DOUBLE_EQ(player->currentTime(), c.expected);
}

// Position is start plus rate times elapsed time, clamped to [0, 30]. For example, normal gives 4
// + 1 × 2.5 = 6.5 and scanBackward gives 10 − 2 × 3 = 4. stopsAtTheEnd would reach 85 and stops at
// 30; stopsAtTheStart would reach −470 and stops at 0.
INSTANTIATE_TEST_SUITE_P(Cases, ManualMediaPlayerMotion,
    ::testing::Values(MotionCase { "paused", 0.0f, 4.0, 10s, 4.0 }, MotionCase { "normal", 1.0f, 4.0, 2500ms, 6.5 },
        MotionCase { "scanForward", 4.0f, 0.0, 2s, 8.0 }, MotionCase { "scanBackward", -2.0f, 10.0, 3s, 4.0 },
        MotionCase { "stopsAtTheEnd", 1.0f, 25.0, 60s, 30.0 }, MotionCase { "stopsAtTheStart", -8.0f, 10.0, 60s, 0.0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualMediaPlayerTest, TimeDoesNotMoveBeforeTheItemIsReady)
{
    // The rate is set before any item exists; time holds at 0 until the open lands, then 3 seconds
    // of clock give 3.0.
    player->setRate(1.0f);
    player->replaceCurrentItem("file:///a.mp4");
    EXPECT_EQ(player->currentTime(), 0.0);
    loop->runUntilIdle();
    clock->advance(3s);
    EXPECT_DOUBLE_EQ(player->currentTime(), 3.0);
}

TEST_F(ManualMediaPlayerTest, PlayingToTheEndStopsAndReportsTheItemFinishedOnce)
{
    player->replaceCurrentItem("file:///a.mp4");
    loop->runUntilIdle();
    player->seek(28.0);
    player->play();
    // From 28 at rate 1, ten seconds would pass the end: the player stops at 30 and logs rate 0,
    // then a single finish.
    clock->advance(10s);
    EXPECT_EQ(player->rate(), 0.0f);
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "status 1", "rate 1 at 28", "rate 0 at 30", "finished at 30" }));
}

TEST_F(ManualMediaPlayerTest, ASeekBackPostponesTheEnd)
{
    player->replaceCurrentItem("file:///a.mp4");
    loop->runUntilIdle();
    player->seek(28.0);
    player->play();
    clock->advance(1s);
    // At 29 the seek moves back to 10, so five more seconds reach 15 with playback still running.
    player->seek(10.0);
    clock->advance(5s);
    EXPECT_DOUBLE_EQ(player->currentTime(), 15.0);
    EXPECT_EQ(player->rate(), 1.0f);
}

TEST_F(ManualMediaPlayerTest, AFailureOnDemandStopsWithTheError)
{
    player->replaceCurrentItem("file:///a.mp4");
    loop->runUntilIdle();
    player->play();
    clock->advance(4s);
    // The failure stops playback at 4 and reports code 5; the four further seconds leave the
    // position at 4.
    player->failPlayback(Error("net", 5));
    clock->advance(4s);
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "status 1", "rate 1 at 0", "rate 0 at 4", "failed 5 at 4" }));
    EXPECT_DOUBLE_EQ(player->currentTime(), 4.0);
}

TEST_F(ManualMediaPlayerTest, TheInstalledFactoryMakesPlayersTheCatalogKnows)
{
    auto own = std::make_shared<ManualMediaCatalog>();
    own->installAsFactory();
    // While the catalog lives, the factory returns the catalog's last player. Once the catalog is
    // gone it returns null, and resetting the factory keeps later tests unaffected.
    auto made = makeMediaPlayer();
    EXPECT_EQ(own->lastPlayer(), made);
    made.reset();
    own.reset();
    EXPECT_EQ(makeMediaPlayer(), nullptr);
    resetMediaPlayerFactory();
}

TEST_F(ManualMediaPlayerTest, PeriodicObservationReportsOnlyWhilePlaying)
{
    player->replaceCurrentItem("file:///a.mp4");
    loop->runUntilIdle();
    std::vector<double> reports;
    // observation holds the registration for the test. Nothing is reported while paused; two
    // playing seconds from 0 give 1.0 and 2.0, and nothing follows the pause.
    const auto observation = player->addPeriodicTimeObserver(1s, [&](double t) { reports.push_back(t); });
    clock->advance(2s);
    player->play();
    clock->advance(2s);
    player->pause();
    clock->advance(2s);
    EXPECT_EQ(reports, (std::vector<double> { 1.0, 2.0 }));
}

TEST_F(ManualMediaPlayerTest, ATestPictureOnlyWhenTheCatalogHasASizeAndVideoIsOn)
{
    player->replaceCurrentItem("file:///a.mp4");
    loop->runUntilIdle();
    EXPECT_EQ(player->currentFrame(), nullptr);

    // With a 32×16 size the frame holds 4 bytes per pixel, 32 × 4 × 16 = 2048 bytes; without a
    // size there is no frame, and disabling video removes it.
    catalog->setPictureSize(std::pair { 32, 16 });
    player->replaceCurrentItem("file:///a.mp4");
    EXPECT_EQ(player->currentFrame(), nullptr) << "nothing before the item opens";
    loop->runUntilIdle();
    const auto frame = player->currentFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(frame->pixels.size(), std::size_t(32 * 4 * 16));
    player->setVideoEnabled(false);
    EXPECT_EQ(player->currentFrame(), nullptr);
}

} // namespace
