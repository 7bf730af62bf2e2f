/*
 * Tests YCAVPlayerController over a manual clock and media catalog, so time moves only when the
 * test advances it, and each entry's duration or open failure is set by the test. The fixture
 * installs a RunLoop built on that clock as the main loop and gives eight URLs a 10-second
 * duration. start() builds a controller, waits 200 ms for it to play and clears the recorder.
 * Recorder turns each delegate callback into a string so that whole sequences can be compared, and
 * its onEnd hook lets a test act from inside the end-of-queue report.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "playback/YCAVPlayerController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kinora;
using namespace platform;
using namespace std::chrono_literals;

namespace {

std::string urlOf(int index)
{
    return "file:///videos/v" + std::to_string(index) + ".mp4";
}

std::vector<YCAVPlayerVideo> queueOf(int count)
{
    std::vector<YCAVPlayerVideo> videos;
    for (int i = 0; i < count; ++i)
        videos.push_back(YCAVPlayerVideo { "", "Video " + std::to_string(i), "Author", nullptr, urlOf(i) });
    return videos;
}

class Recorder final : public YCAVPlayerControllerDelegate {
public:
    void playerControllerDidChangeCurrentTime(YCAVPlayerController&, double seconds) override { times.push_back(seconds); }
    // Logged as a number. In these tests, 1 follows the start of playback and 2 follows a pause or
    // a finish.
    void playerControllerDidChangePlaybackState(YCAVPlayerController&, int state) override
    {
        log.push_back("state " + std::to_string(state));
    }
    void playerControllerDidStartPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo& video) override
    {
        log.push_back("start " + video.title);
    }
    void playerControllerDidFinishPlayingVideo(YCAVPlayerController&, const YCAVPlayerVideo& video) override
    {
        log.push_back("finish " + video.title);
    }
    void playerControllerDidFinishPlayingPlaylist(YCAVPlayerController& controller, const std::vector<YCAVPlayerVideo>& videos) override
    {
        log.push_back("end of " + std::to_string(videos.size()));
        // Runs after the log entry, so an owner can stop and release the controller from inside
        // this report.
        if (onEnd)
            onEnd(controller);
    }
    void playerControllerDidChangeRepeatMode(YCAVPlayerController&, int mode) override { log.push_back("repeat " + std::to_string(mode)); }
    void playerControllerDidChangeShuffleMode(YCAVPlayerController&, int mode) override { log.push_back("shuffle " + std::to_string(mode)); }

    std::vector<std::string> log;
    std::vector<double> times;
    std::function<void(YCAVPlayerController&)> onEnd;
};

class PlayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>();
        loop = std::make_shared<RunLoop>(clock);
        // The clock is made first because the loop is built on it. setMain makes this loop the
        // main RunLoop for the test.
        RunLoop::setMain(loop);
        catalog = std::make_shared<media::ManualMediaCatalog>();
        // Only v0 to v7 get a duration; the queues here use at most four entries.
        for (int i = 0; i < 8; ++i)
            catalog->setDuration(urlOf(i), kDuration);
        recorder = std::make_shared<Recorder>();
    }
    void TearDown() override
    {
        // Releases the controller while the main loop is still set, and unsets the loop only
        // afterwards.
        controller.reset();
        RunLoop::setMain(nullptr);
    }

    // Creates the controller, lets its first entry open and start, and clears the log.
    void start(int count, int startIndex)
    {
        player = catalog->makePlayer();
        controller = YCAVPlayerController::make(queueOf(count), startIndex, player);
        ASSERT_TRUE(controller);
        controller->setDelegate(recorder);
        // 200 ms is the wait before a ready player starts, as the first test pins down at 199 ms
        // and 200 ms.
        clock->advance(200ms);
        ASSERT_EQ(controller->state(), YCAVPlayerController::StatePlaying);
        recorder->log.clear();
        recorder->times.clear();
    }
    // Plays the current entry from 0 to the report that counts it finished.
    void playThrough() { clock->advance(std::chrono::milliseconds(int((kDuration - 1.0) * 1000) + 100)); }
    // Moves the clock to the entry's start after a change of entry.
    void settle() { clock->advance(200ms); }

    static constexpr double kDuration = 10.0;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<media::ManualMediaCatalog> catalog;
    std::shared_ptr<media::ManualMediaPlayer> player;
    std::shared_ptr<Recorder> recorder;
    std::unique_ptr<YCAVPlayerController> controller;
};

// At 199 ms the rate is still 0. At 200 ms the entry plays, and state 1 and position 0 are each
// reported once.
TEST_F(PlayerControllerTest, StartsTheSelectedEntryOnlyAfterTheReadyPlayerWaited)
{
    player = catalog->makePlayer();
    controller = YCAVPlayerController::make(queueOf(3), 1, player);
    controller->setDelegate(recorder);
    EXPECT_EQ(controller->currIndex(), 1);
    EXPECT_EQ(player->currentItemUrl(), urlOf(1));
    EXPECT_EQ(controller->state(), YCAVPlayerController::StatePaused);
    clock->advance(199ms);
    EXPECT_EQ(player->rate(), 0.0f);
    clock->advance(1ms);
    EXPECT_EQ(player->rate(), 1.0f);
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "state 1" }));
    EXPECT_EQ(recorder->times, (std::vector<double> { 0.0 }));
    EXPECT_TRUE(controller->isObservingTime());
}

TEST_F(PlayerControllerTest, ReportsThePositionEveryTenthOfASecondWhilePlaying)
{
    start(1, 0);
    clock->advance(300ms);
    controller->pause();
    clock->advance(1s);
    // Positions arrive every 100 ms: three reports in 300 ms, then none during a second of pause.
    // The 0.0 sent at start was cleared by start().
    EXPECT_EQ(recorder->times, (std::vector<double> { 0.1, 0.2, 0.3 }));
    EXPECT_FALSE(controller->isObservingTime());
}

TEST_F(PlayerControllerTest, PauseWhilePausedReportsNoStateChange)
{
    start(2, 0);
    controller->pause();
    controller->pause();
    // Only the first pause reports state 2.
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "state 2" }));
}

TEST_F(PlayerControllerTest, NoQueueOrNoPlayerMakesNoController)
{
    // Either an empty queue or a null player yields no controller.
    EXPECT_FALSE(YCAVPlayerController::make({}, 0, catalog->makePlayer()));
    EXPECT_FALSE(YCAVPlayerController::make(queueOf(2), 0, nullptr));
}

struct FinishCase {
    const char* name;
    // seekTo plus advance gives the position reached. A finish needs a report past duration − 1
    // while the entry is playing.
    double seekTo;
    bool playing;
    std::chrono::milliseconds advance;
    bool finished;
};

void PrintTo(const FinishCase& c, std::ostream* out) { *out << c.name; }

class PlayerControllerFinish : public PlayerControllerTest, public ::testing::WithParamInterface<FinishCase> { };

// With 120 s: 118 + 1.0 = 119.0 is not past 119, so no finish; 118 + 1.1 = 119.1 is past it. An
// entry paused at 119.5 is never counted, even after 5 s.
TEST_P(PlayerControllerFinish, CountsAVideoFinishedInItsLastSecondOnlyWhilePlaying)
{
    const auto& c = GetParam();
    catalog->setDuration(urlOf(0), 120.0);
    start(2, 0);
    controller->setCurrentTime(c.seekTo);
    if (!c.playing)
        controller->pause();
    clock->advance(c.advance);
    const bool finished = std::find(recorder->log.begin(), recorder->log.end(), "finish Video 0") != recorder->log.end();
    EXPECT_EQ(finished, c.finished);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerControllerFinish,
    ::testing::Values(FinishCase { "atExactly119", 118.0, true, 1000ms, false }, FinishCase { "past119", 118.0, true, 1100ms, true },
        FinishCase { "pausedAt119_5", 119.5, false, 5000ms, false }),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    // 0, 1 and 2 are the modes the cases call off, all and one.
    int repeatMode;
    std::vector<std::string> log;
    int index;
    int state;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class PlayerControllerQueueEnd : public PlayerControllerTest, public ::testing::WithParamInterface<EndCase> { };

// Starting on the last of three entries, the finish of Video 2 follows the repeat mode. With off,
// the end is reported and the controller stays paused on 2. With all, it wraps to Video 0. With
// one, it resumes entry 2 without a start report.
TEST_P(PlayerControllerQueueEnd, TheLastVideoFinishingFollowsTheRepeatMode)
{
    const auto& c = GetParam();
    start(3, 2);
    controller->setRepeatMode(c.repeatMode);
    // Clears setRepeatMode's own report so the log holds only the end sequence.
    recorder->log.clear();
    playThrough();
    settle();
    EXPECT_EQ(recorder->log, c.log);
    EXPECT_EQ(controller->currIndex(), c.index);
    EXPECT_EQ(controller->state(), c.state);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerControllerQueueEnd,
    ::testing::Values(EndCase { "off", 0, { "finish Video 2", "state 2", "end of 3" }, 2, 2 },
        EndCase { "all", 1, { "finish Video 2", "state 2", "start Video 0", "state 1" }, 0, 1 },
        EndCase { "one", 2, { "finish Video 2", "state 2", "state 1" }, 2, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// playThrough alone, without settle, already leaves position 0 on the same URL.
TEST_F(PlayerControllerTest, RepeatOneReplaysTheVideoFromTheStart)
{
    start(3, 2);
    controller->setRepeatMode(2);
    playThrough();
    EXPECT_EQ(controller->currentTime(), 0.0);
    EXPECT_EQ(player->currentItemUrl(), urlOf(2));
}

struct StepCase {
    const char* name;
    bool forward;
    int startIndex;
    int repeatMode;
    // The position seeked to before stepping. prev restarts the entry at 5 s or more and goes back
    // to the previous entry below that.
    double position;
    int index; // the entry current afterwards
    bool restarted; // the position went back to 0 on the same entry
    bool queueEnded;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class PlayerControllerStep : public PlayerControllerTest, public ::testing::WithParamInterface<StepCase> { };

// next on the last entry ends the queue unless repeat is all; repeat one does not make next wrap.
// prev at 3 s on the first entry stays put unless repeat is all, which wraps to the last entry.
TEST_P(PlayerControllerStep, NextAndPrevMoveThroughTheQueue)
{
    const auto& c = GetParam();
    start(3, c.startIndex);
    controller->setRepeatMode(c.repeatMode);
    controller->setCurrentTime(c.position);
    recorder->log.clear();
    c.forward ? controller->next() : controller->prev();
    EXPECT_EQ(controller->currIndex(), c.index);
    if (c.restarted) {
        EXPECT_EQ(controller->currentTime(), 0.0);
    }
    // The end report must be the final log line.
    const bool ended = !recorder->log.empty() && recorder->log.back() == "end of 3";
    EXPECT_EQ(ended, c.queueEnded);
    const bool changed = std::find(recorder->log.begin(), recorder->log.end(), "start Video " + std::to_string(c.index)) != recorder->log.end();
    // A start report for the resulting index is expected exactly when the index changed.
    EXPECT_EQ(changed, c.index != c.startIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerControllerStep,
    ::testing::Values(StepCase { "nextInTheMiddle", true, 1, 0, 3.0, 2, false, false },
        StepCase { "nextOnTheLastEnds", true, 2, 0, 3.0, 2, false, true },
        StepCase { "nextOnTheLastRepeatAllWraps", true, 2, 1, 3.0, 0, false, false },
        StepCase { "nextOnTheLastRepeatOneEnds", true, 2, 2, 3.0, 2, false, true },
        StepCase { "prevAt6Restarts", false, 1, 0, 6.0, 1, true, false },
        StepCase { "prevAtExactly5Restarts", false, 1, 0, 5.0, 1, true, false },
        StepCase { "prevAt3GoesBack", false, 1, 0, 3.0, 0, false, false },
        StepCase { "prevAt3OnTheFirstDoesNothing", false, 0, 0, 3.0, 0, false, false },
        StepCase { "prevAt3OnTheFirstRepeatOneDoesNothing", false, 0, 2, 3.0, 0, false, false },
        StepCase { "prevAt3OnTheFirstRepeatAllWraps", false, 0, 1, 3.0, 2, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// prev past 5 s on a paused entry restarts it and also resumes playing.
TEST_F(PlayerControllerTest, PrevRestartingAPausedVideoPlaysIt)
{
    start(3, 1);
    controller->setCurrentTime(7.0);
    controller->pause();
    controller->prev();
    EXPECT_EQ(controller->state(), YCAVPlayerController::StatePlaying);
    EXPECT_EQ(controller->currentTime(), 0.0);
}

class PlayerControllerShuffle : public PlayerControllerTest, public ::testing::WithParamInterface<unsigned> { };

TEST_P(PlayerControllerShuffle, EachCyclePlaysEveryOtherEntryOnce)
{
    start(4, 1);
    unsigned seed = GetParam();
    // Each call updates seed, for example seed 1 gives 1 × 1103515245 + 12345 = 1103527590. Each
    // seed therefore yields one fixed order.
    controller->setRandomSource([&seed] { return seed = seed * 1103515245u + 12345u; });
    controller->setShuffleMode(1);

    std::multiset<int> firstCycle;
    for (int i = 0; i < 3; ++i) {
        controller->next();
        firstCycle.insert(controller->currIndex());
    }
    // Starting from entry 1, the first three nexts visit 0, 2 and 3 once each, in any order.
    EXPECT_EQ(firstCycle, (std::multiset<int> { 0, 2, 3 }));

    // The pool refills without the entry playing at that moment.
    const int playingAtRefill = controller->currIndex();
    std::multiset<int> secondCycle;
    for (int i = 0; i < 3; ++i) {
        controller->next();
        secondCycle.insert(controller->currIndex());
    }
    std::multiset<int> expected { 0, 1, 2, 3 };
    expected.erase(playingAtRefill);
    // The second cycle covers the three entries other than the one playing when the pool refilled.
    EXPECT_EQ(secondCycle, expected);
    // Shuffle never reports the end of the queue.
    EXPECT_EQ(std::count(recorder->log.begin(), recorder->log.end(), "end of 4"), 0);
}

TEST_P(PlayerControllerShuffle, TheCycleContinuesAfterShuffleWasOffForAWhile)
{
    start(4, 0);
    unsigned seed = GetParam();
    controller->setRandomSource([&seed] { return seed = seed * 1103515245u + 12345u; });
    controller->setShuffleMode(1);
    controller->next();
    const int first = controller->currIndex();
    // After shuffle goes off and on again, the next two picks still exclude entry 0 and the first
    // pick, so the cycle carried over.
    controller->incrementShuffleMode();
    controller->incrementShuffleMode();
    std::set<int> rest;
    controller->next();
    rest.insert(controller->currIndex());
    controller->next();
    rest.insert(controller->currIndex());
    EXPECT_FALSE(rest.contains(first));
    EXPECT_FALSE(rest.contains(0));
    EXPECT_EQ(rest.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayerControllerShuffle, ::testing::Values(1u, 7u, 42u, 1000u, 99999u),
    [](const auto& info) { return "seed" + std::to_string(info.param); });

TEST_F(PlayerControllerTest, ShuffleOnASingleEntryStaysPut)
{
    start(1, 0);
    controller->setShuffleMode(1);
    // With one entry there is nothing else to pick, so next stays on 0.
    controller->next();
    EXPECT_EQ(controller->currIndex(), 0);
}

struct RepeatCycleCase {
    const char* name;
    int count;
    // For a single entry, the first step reports 1 and then 2, so a one-entry queue moves past
    // repeat all straight to repeat one.
    std::vector<std::vector<std::string>> steps; // the reports of each increment
};

void PrintTo(const RepeatCycleCase& c, std::ostream* out) { *out << c.name; }

class PlayerControllerRepeatCycle : public PlayerControllerTest, public ::testing::WithParamInterface<RepeatCycleCase> { };

TEST_P(PlayerControllerRepeatCycle, IncrementRepeatModeCycles)
{
    const auto& c = GetParam();
    start(c.count, 0);
    for (const auto& reports : c.steps) {
        recorder->log.clear();
        controller->incrementRepeatMode();
        EXPECT_EQ(recorder->log, reports);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerControllerRepeatCycle,
    ::testing::Values(RepeatCycleCase { "queue", 3, { { "repeat 1" }, { "repeat 2" }, { "repeat 0" } } },
        RepeatCycleCase { "single", 1, { { "repeat 1", "repeat 2" }, { "repeat 0" }, { "repeat 1", "repeat 2" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerControllerTest, ScalingSetsTheViewsGravityAndOnlyTogglesKnownModes)
{
    start(1, 0);
    // toggle flips the gravity between AspectFill and AspectFit. After setScalingMode(5), toggle
    // leaves the mode at 5 and the gravity at AspectFit.
    controller->toggleScalingMode();
    EXPECT_EQ(controller->view()->videoGravity(), media::VideoGravity::AspectFill);
    controller->toggleScalingMode();
    EXPECT_EQ(controller->view()->videoGravity(), media::VideoGravity::AspectFit);
    controller->setScalingMode(5);
    controller->toggleScalingMode();
    EXPECT_EQ(controller->scalingMode(), 5);
    EXPECT_EQ(controller->view()->videoGravity(), media::VideoGravity::AspectFit);
}

TEST_F(PlayerControllerTest, StopLeavesThePlayerWithoutAnItem)
{
    start(2, 0);
    controller->stop();
    settle();
    // No current item remains, and the state stays paused even after the settle time has passed.
    EXPECT_FALSE(player->currentItemUrl());
    EXPECT_EQ(controller->state(), YCAVPlayerController::StatePaused);
}

TEST_F(PlayerControllerTest, AnOwnerMayReleaseTheControllerWhenTheQueueEnds)
{
    start(2, 1);
    // Stops and releases the controller from inside the end report. The later 2 s advance lets any
    // timers still pending run after the release.
    recorder->onEnd = [this](YCAVPlayerController& ended) {
        ended.stop();
        controller.reset();
    };
    playThrough();
    EXPECT_FALSE(controller);
    clock->advance(2s);
}

// An entry that cannot open has no duration, which counts as finished at the next report:
// the queue moves past it instead of standing still.
TEST_F(PlayerControllerTest, AnEntryThatFailsToOpenIsPassedAtTheNextReport)
{
    // Opening v1 fails. next moves onto it, and the next 100 ms report counts it finished and
    // moves on to entry 2.
    catalog->setOpenFailure(urlOf(1), Error("test", 1));
    start(3, 0);
    controller->next();
    EXPECT_EQ(controller->currIndex(), 1);
    clock->advance(100ms);
    EXPECT_EQ(controller->currIndex(), 2);
    settle();
    EXPECT_EQ(controller->state(), YCAVPlayerController::StatePlaying);
    // Video 1 still gets a start report despite failing to open, followed by its finish and the
    // move to Video 2.
    EXPECT_EQ(recorder->log, (std::vector<std::string> { "state 2", "start Video 1", "state 1", "finish Video 1", "state 2", "start Video 2", "state 1" }));
}

} // namespace
