// Real media through libmpv, headless (no sound device, pictures rendered in software),
// from the stand-in's media host and from files.

#include "platform/media/MpvMediaPlayer.h"

#include "platform/media/DurationProbe.h"
#include "platform/media/MpvCore.h"
#include "platform/media/MpvFrameRenderer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/FileURL.h"
#include "tests/support/TemporaryDirectory.h"
#include "tools/kinora-sim/MediaClips.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>

using namespace platform;
using namespace platform::media;

namespace {

constexpr auto kLimit = std::chrono::seconds(30);

class Recorder final : public MediaPlayerObserver {
public:
    void playerStatusDidChange(MediaPlayer&, PlayerStatus status) override { statuses.push_back(status); }
    void playerRateDidChange(MediaPlayer&, float rate) override { rates.push_back(rate); }
    void playerLoadStateDidChange(MediaPlayer&, unsigned state) override { loadStates.push_back(state); }
    void playerItemDidFinish(MediaPlayer&, const std::optional<Error>& error) override
    {
        ++finishes;
        finishError = error;
    }
    void playerHasNewFrame(MediaPlayer& player) override
    {
        ++frames;
        frameTimes.push_back(player.currentTime());
    }

    bool sawLoadState(unsigned bit) const
    {
        return std::any_of(loadStates.begin(), loadStates.end(), [bit](unsigned state) { return state & bit; });
    }

    std::vector<PlayerStatus> statuses;
    std::vector<float> rates;
    std::vector<unsigned> loadStates;
    int finishes { 0 };
    std::optional<Error> finishError;
    int frames { 0 };
    std::vector<double> frameTimes;
};

class MpvMediaPlayerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        clock = std::make_shared<ManualClock>();
        loop = std::make_shared<RunLoop>(clock);
        RunLoop::setMain(loop);
        ASSERT_TRUE(server.start().ok());
        server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos()) {
                if (video.isMovie() || video.playability != sim::Playability::Normal)
                    continue;
                const bool has18 = std::any_of(video.streams.begin(), video.streams.end(), [](const auto& s) { return s.itag == 18; });
                if (has18 && videoId.empty())
                    videoId = video.id;
            }
        });
        ASSERT_FALSE(videoId.empty());
        ASSERT_TRUE(server.setRealMedia(videoId, kSeconds));
        player = MpvMediaPlayer::create({ .audioOutput = false, .video = true });
        // A view larger than every clip: pictures come at the video's own size.
        player->setVideoOutputSize(4096, 4096);
        player->addObserver(recorder);
    }

    void TearDown() override
    {
        player.reset();
        server.stop();
        RunLoop::setMain(nullptr);
    }

    bool runUntil(const std::function<bool()>& predicate) { return loop->runUntil(predicate, kLimit); }

    bool openAndWait(const std::string& url)
    {
        player->replaceCurrentItem(url);
        return runUntil([&] { return player->status() != PlayerStatus::Unknown; }) && player->status() == PlayerStatus::ReadyToPlay;
    }

    // A stream of the stand-in written to a file, as a finished download leaves it.
    std::string downloadedFile(int itag, std::size_t keepBytes = SIZE_MAX)
    {
        const auto whole = server.streamBytes(videoId, itag, 0, 64 * 1024 * 1024);
        const auto path = directory.path() / ("clip-" + std::to_string(itag));
        std::ofstream(path, std::ios::binary) << whole.substr(0, std::min(keepBytes, whole.size()));
        return "file://" + path.string();
    }

    static constexpr int kSeconds = 3;
    kinora::testing::TemporaryDirectory directory;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<RunLoop> loop;
    sim::Server server;
    std::string videoId;
    std::shared_ptr<MpvMediaPlayer> player;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// Every container and picture size the media host serves opens, knows its duration and
// renders pictures of its size.
class MpvFormatTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<int> {
};

TEST_P(MpvFormatTest, OpensWithDurationAndPictureSize)
{
    const int itag = GetParam();
    server.withCatalogue([&](const sim::Catalogue&) {});
    // The video may not offer every itag; any video with real media serves what it lists,
    // so pick one that lists this one.
    std::string id;
    server.withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& video : catalogue.videos())
            for (const auto& stream : video.streams)
                if (stream.itag == itag && id.empty() && !video.isMovie())
                    id = video.id;
    });
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(server.setRealMedia(id, kSeconds));
    ASSERT_TRUE(openAndWait(server.streamUrl(id, itag))) << (player->error() ? player->error()->localizedDescription() : "");
    EXPECT_TRUE(runUntil([&] { return player->duration() > 0; }));
    EXPECT_NEAR(player->duration(), kSeconds, 0.2);
    EXPECT_TRUE(player->loadState() & LoadStatePlayable);

    const auto* format = sim::MediaClips::format(itag);
    ASSERT_TRUE(runUntil([&] {
        const auto frame = player->currentFrame();
        return frame && frame->width == format->width && frame->height == format->height;
    }));
    const auto frame = player->currentFrame();
    EXPECT_EQ(frame->stride, frame->width * 4);
    EXPECT_EQ(frame->pixels.size(), static_cast<std::size_t>(frame->stride * frame->height));
    // A picture, not a black buffer: the test pattern has colour in every part.
    std::size_t lit = 0;
    for (std::size_t i = 0; i < frame->pixels.size(); i += 4)
        lit += (frame->pixels[i] | frame->pixels[i + 1] | frame->pixels[i + 2]) != 0;
    EXPECT_GT(lit, frame->pixels.size() / 8);
    EXPECT_GT(recorder->frames, 0);
}

INSTANTIATE_TEST_SUITE_P(Itags, MpvFormatTest, ::testing::Values(5, 17, 18, 22, 34, 36, 37, 43),
    [](const auto& info) { return "itag" + std::to_string(info.param); });

// Pictures are drawn at the size the view asks for (never above the video's), and not at
// all without a view: a huge stream played with no window holds no picture in memory.
TEST(MpvFrameSize, CoversTheViewAndNothingWithoutOne)
{
    struct Case {
        const char* name;
        int videoWidth, videoHeight, viewWidth, viewHeight;
        std::optional<std::pair<int, int>> frame;
    };
    const Case cases[] = {
        { "noView", 640, 360, 0, 0, std::nullopt },
        { "huge16kStreamWithoutAView", 16384, 16384, 0, 0, std::nullopt },
        { "huge16kStreamInAFullHdView", 16384, 16384, 1920, 1080, std::make_pair(1920, 1920) },
        { "viewLargerThanTheVideo", 640, 360, 1920, 1080, std::make_pair(640, 360) },
        { "viewOfAnotherShape", 640, 360, 320, 320, std::make_pair(569, 320) },
        { "sizeNotKnownYet", 0, 0, 320, 240, std::make_pair(16, 16) },
        { "halfAView", 640, 360, 0, 240, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MpvFrameRenderer::frameSize(c.videoWidth, c.videoHeight, c.viewWidth, c.viewHeight), c.frame) << c.name;
}

TEST_F(MpvMediaPlayerTest, WithoutAViewPlaybackGoesOnAndNoPictureIsDrawn)
{
    player->setVideoOutputSize(0, 0);
    ASSERT_TRUE(openAndWait(server.streamUrl(videoId, 18)));
    player->play();
    ASSERT_TRUE(runUntil([&] { return player->currentTime() > 1.0; }));
    EXPECT_EQ(recorder->frames, 0);
    EXPECT_EQ(player->currentFrame(), nullptr);
    // A view that comes asks for its size; the picture is drawn to cover it.
    const auto* format = sim::MediaClips::format(18);
    player->setVideoOutputSize(format->width / 4, format->height / 4);
    ASSERT_TRUE(runUntil([&] { return player->currentFrame() != nullptr; }));
    EXPECT_EQ(player->currentFrame()->width, format->width / 4);
    EXPECT_EQ(player->currentFrame()->height, format->height / 4);
}

struct Source {
    const char* name;
    bool fromFile;
    bool soundOutput; // the desktop's output, which falls back to silence without a device
};

void PrintTo(const Source& c, std::ostream* out) { *out << c.name; }

class MpvPlayToEndTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<Source> {
};

TEST_P(MpvPlayToEndTest, PlaysToTheEndWithoutError)
{
    const auto url = GetParam().fromFile ? downloadedFile(18) : server.streamUrl(videoId, 18);
    if (GetParam().soundOutput) {
        player = MpvMediaPlayer::create({ .audioOutput = true, .video = true });
        player->addObserver(recorder);
    }
    ASSERT_TRUE(openAndWait(url));
    player->setRate(2.0f);
    ASSERT_TRUE(runUntil([&] { return recorder->finishes > 0; }));
    EXPECT_EQ(recorder->finishes, 1);
    EXPECT_FALSE(recorder->finishError.has_value());
    EXPECT_FALSE(player->error().has_value());
    EXPECT_EQ(player->status(), PlayerStatus::ReadyToPlay);
    EXPECT_EQ(player->rate(), 0.0f);
    ASSERT_FALSE(recorder->rates.empty());
    EXPECT_EQ(recorder->rates.back(), 0.0f);
    EXPECT_NEAR(player->currentTime(), kSeconds, 0.3);
    // Media that arrives in time never stalls.
    EXPECT_FALSE(recorder->sawLoadState(LoadStateStalled));
    EXPECT_TRUE(recorder->sawLoadState(LoadStatePlaythroughOK));
}

INSTANTIATE_TEST_SUITE_P(Sources, MpvPlayToEndTest, ::testing::Values(Source { "http", false, false }, Source { "file", true, false }, Source { "withSoundOutput", true, true }),
    [](const auto& info) { return std::string(info.param.name); });

struct SeekCase {
    const char* name;
    bool beforeLoaded;
    double to;
};

void PrintTo(const SeekCase& c, std::ostream* out) { *out << c.name; }

class MpvSeekTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<SeekCase> {
};

// Pictures shown after a seek come from the sought place, never from the start.
TEST_P(MpvSeekTest, PlaysOnFromTheSoughtTime)
{
    const auto& param = GetParam();
    player->replaceCurrentItem(server.streamUrl(videoId, 18));
    if (!param.beforeLoaded) {
        ASSERT_TRUE(runUntil([&] { return player->status() == PlayerStatus::ReadyToPlay; }));
    }
    player->seek(param.to);
    EXPECT_DOUBLE_EQ(player->currentTime(), param.to);
    ASSERT_TRUE(runUntil([&] { return player->status() == PlayerStatus::ReadyToPlay; }));
    recorder->frameTimes.clear();
    player->play();
    ASSERT_TRUE(runUntil([&] { return recorder->finishes > 0; }));
    ASSERT_FALSE(recorder->frameTimes.empty());
    for (double time : recorder->frameTimes)
        EXPECT_GE(time, param.to - 0.15);
    EXPECT_FALSE(recorder->finishError.has_value());
}

INSTANTIATE_TEST_SUITE_P(Seeks, MpvSeekTest,
    ::testing::Values(SeekCase { "afterLoading", false, 2.0 }, SeekCase { "beforeLoading", true, 2.2 }),
    [](const auto& info) { return std::string(info.param.name); });

// An item sought to its very end ends there without counting as cut short.
TEST_F(MpvMediaPlayerTest, SeekingToTheEndFinishesWithoutError)
{
    ASSERT_TRUE(openAndWait(server.streamUrl(videoId, 18)));
    ASSERT_TRUE(runUntil([&] { return player->duration() > 0; }));
    player->play();
    player->seek(player->duration());
    ASSERT_TRUE(runUntil([&] { return recorder->finishes > 0; }));
    EXPECT_FALSE(recorder->finishError.has_value());
    EXPECT_EQ(player->status(), PlayerStatus::ReadyToPlay);
}

struct BrokenCase {
    const char* name;
    std::function<std::string(MpvMediaPlayerTest&)> url;
    bool opens; // plays for a while before the failure
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class MpvBrokenMediaTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<BrokenCase> {
public:
    std::string garbageFile()
    {
        const auto path = directory.path() / "garbage.mp4";
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 100000; ++i)
            out.put(static_cast<char>((i * 7919) % 251));
        return "file://" + path.string();
    }
    std::string emptyFile()
    {
        const auto path = directory.path() / "empty.mp4";
        std::ofstream(path, std::ios::binary).flush();
        return "file://" + path.string();
    }
};

TEST_P(MpvBrokenMediaTest, EndsWithAnError)
{
    const auto url = GetParam().url(*this);
    player->replaceCurrentItem(url);
    player->play();
    ASSERT_TRUE(runUntil([&] { return recorder->finishes > 0; }));
    EXPECT_EQ(recorder->finishes, 1);
    ASSERT_TRUE(recorder->finishError.has_value());
    ASSERT_TRUE(player->error().has_value());
    EXPECT_EQ(player->error()->domain(), MpvMediaPlayer::kErrorDomain);
    EXPECT_EQ(player->rate(), 0.0f);
    const bool wasReady = std::find(recorder->statuses.begin(), recorder->statuses.end(), PlayerStatus::ReadyToPlay) != recorder->statuses.end();
    EXPECT_EQ(wasReady, GetParam().opens);
    if (!GetParam().opens) {
        EXPECT_EQ(player->status(), PlayerStatus::Failed);
    }
}

INSTANTIATE_TEST_SUITE_P(Broken, MpvBrokenMediaTest,
    ::testing::Values(
        BrokenCase { "garbageFile", [](MpvMediaPlayerTest& t) { return static_cast<MpvBrokenMediaTest&>(t).garbageFile(); }, false },
        BrokenCase { "emptyFile", [](MpvMediaPlayerTest& t) { return static_cast<MpvBrokenMediaTest&>(t).emptyFile(); }, false },
        BrokenCase { "missingFile", [](MpvMediaPlayerTest& t) { return "file://" + (t.directory.path() / "none.mp4").string(); }, false },
        BrokenCase { "truncatedDownload", [](MpvMediaPlayerTest& t) {
            const auto size = t.server.streamBytes(t.videoId, 18, 0, 64 * 1024 * 1024).size();
            return t.downloadedFile(18, size / 3);
        }, true },
        BrokenCase { "status404", [](MpvMediaPlayerTest& t) {
            t.server.setFault(t.videoId, sim::FaultMode::answering(404));
            return t.server.streamUrl(t.videoId, 18);
        }, false },
        BrokenCase { "unknownStream", [](MpvMediaPlayerTest& t) { return t.server.baseUrl() + "/videoplayback?id=nothing&itag=18"; }, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The media host holds the stream part-way: the player stalls; then the server goes away
// and the item ends with an error.
TEST_F(MpvMediaPlayerTest, ConnectionDroppedMidStreamStallsThenFails)
{
    const auto size = server.streamBytes(videoId, 18, 0, 64 * 1024 * 1024).size();
    server.setFault(videoId, sim::FaultMode::holdingAfter(size / 3));
    player->replaceCurrentItem(server.streamUrl(videoId, 18));
    player->play();
    ASSERT_TRUE(runUntil([&] { return (player->loadState() & LoadStateStalled) != 0; }));
    EXPECT_EQ(recorder->finishes, 0);
    server.stop();
    ASSERT_TRUE(runUntil([&] { return recorder->finishes > 0; }));
    ASSERT_TRUE(recorder->finishError.has_value());
    EXPECT_EQ(player->rate(), 0.0f);
}

struct ScanCase {
    const char* name;
    double from;
    float rate;
    int steps;
    double expectedTime;
    bool stopsAtStart;
};

void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

class MpvScanTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<ScanCase> {
};

// Fast and backward rates step through the item on the main loop's clock, a quarter of
// a second of clock time per step.
TEST_P(MpvScanTest, StepsThroughTheItem)
{
    const auto& param = GetParam();
    ASSERT_TRUE(openAndWait(server.streamUrl(videoId, 18)));
    ASSERT_TRUE(runUntil([&] { return player->duration() > 0; }));
    player->seek(param.from);
    player->setRate(param.rate);
    EXPECT_EQ(player->rate(), param.rate);
    for (int i = 0; i < param.steps; ++i) {
        // Each step shows a picture of its place, so scanning looks like scanning.
        ASSERT_TRUE(runUntil([&] { return player->currentFrame() != nullptr; }));
        const auto shown = player->currentFrame()->serial;
        clock->advance(std::chrono::milliseconds(250));
        loop->runUntilIdle();
        if (player->rate() != 0.0f) {
            ASSERT_TRUE(runUntil([&] { return player->currentFrame()->serial != shown; })) << "step " << i;
        }
    }
    EXPECT_NEAR(player->currentTime(), param.expectedTime, 0.01);
    EXPECT_EQ(player->rate() == 0.0f, param.stopsAtStart);
    // mpv reaches the place the steps asked for.
    EXPECT_TRUE(runUntil([&] { return std::abs(player->currentTime() - param.expectedTime) < 0.15 && (player->loadState() & LoadStatePlayable); }));
}

INSTANTIATE_TEST_SUITE_P(Rates, MpvScanTest,
    ::testing::Values(
        ScanCase { "forward4", 0.0, 4.0f, 2, 2.0, false },
        ScanCase { "forward8", 0.5, 8.0f, 1, 2.5, false },
        ScanCase { "backward4", 2.5, -4.0f, 1, 1.5, false },
        ScanCase { "backward8PastTheStart", 1.0, -8.0f, 2, 0.0, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct ProbeCase {
    const char* name;
    std::function<std::string(MpvMediaPlayerTest&)> url;
    double expected; // -1: no duration
};

void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class DurationProbeTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<ProbeCase> {
};

TEST_P(DurationProbeTest, ReportsTheDurationOnTheMainLoopOnce)
{
    const auto url = GetParam().url(*this);
    std::vector<double> reports;
    bool onMain = false;
    const auto probe = probeDuration(url, [&](double duration) {
        onMain = RunLoop::isMainThread();
        reports.push_back(duration);
    });
    EXPECT_TRUE(reports.empty()) << "reported before the main loop ran";
    ASSERT_TRUE(runUntil([&] { return !reports.empty(); }));
    loop->runUntilIdle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(onMain);
    if (GetParam().expected < 0) {
        EXPECT_EQ(reports[0], -1.0);
    } else {
        EXPECT_NEAR(reports[0], GetParam().expected, 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, DurationProbeTest,
    ::testing::Values(
        ProbeCase { "stream", [](MpvMediaPlayerTest& t) { return t.server.streamUrl(t.videoId, 18); }, 3.0 },
        ProbeCase { "file", [](MpvMediaPlayerTest& t) { return t.downloadedFile(43); }, 3.0 },
        // Download addresses are percent-encoded file URLs of any home folder.
        ProbeCase { "fileUnderAnOddName", [](MpvMediaPlayerTest& t) {
            const auto folder = t.directory.path() / "my videos #1 at 100% ?";
            std::filesystem::create_directories(folder);
            const auto path = folder / "clip ü.mp4";
            std::ofstream(path, std::ios::binary) << t.server.streamBytes(t.videoId, 18, 0, 64 * 1024 * 1024);
            return platform::net::fileURLOfPath(path);
        }, 3.0 },
        ProbeCase { "status404", [](MpvMediaPlayerTest& t) {
            t.server.setFault(t.videoId, sim::FaultMode::answering(404));
            return t.server.streamUrl(t.videoId, 18);
        }, -1 },
        ProbeCase { "missingFile", [](MpvMediaPlayerTest& t) { return "file://" + (t.directory.path() / "none.mp4").string(); }, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

struct ReplaceCase {
    const char* name;
    bool whilePlaying; // else before the first item has loaded
};

void PrintTo(const ReplaceCase& c, std::ostream* out) { *out << c.name; }

class MpvReplaceTest : public MpvMediaPlayerTest, public ::testing::WithParamInterface<ReplaceCase> {
public:
    // A second video with a clip of another length.
    std::string otherVideo()
    {
        std::string id;
        server.withCatalogue([&](const sim::Catalogue& catalogue) {
            for (const auto& video : catalogue.videos())
                for (const auto& stream : video.streams)
                    if (stream.itag == 18 && id.empty() && video.id != videoId && !video.isMovie())
                        id = video.id;
        });
        EXPECT_TRUE(server.setRealMedia(id, 2));
        return id;
    }
};

// The replaced item's late events (its load, its end) never show as the new item's.
TEST_P(MpvReplaceTest, OnlyTheNewItemIsReported)
{
    const auto other = otherVideo();
    player->replaceCurrentItem(server.streamUrl(videoId, 18));
    player->setRate(2.0f);
    if (GetParam().whilePlaying) {
        ASSERT_TRUE(runUntil([&] { return player->currentTime() > 0.3; }));
        recorder->statuses.clear();
    }
    player->replaceCurrentItem(server.streamUrl(other, 18));
    EXPECT_EQ(player->duration(), -1.0);
    ASSERT_TRUE(runUntil([&] { return recorder->finishes > 0; }));
    loop->runUntilIdle();
    EXPECT_EQ(recorder->finishes, 1);
    EXPECT_FALSE(recorder->finishError.has_value());
    EXPECT_EQ(std::count(recorder->statuses.begin(), recorder->statuses.end(), PlayerStatus::ReadyToPlay), 1);
    EXPECT_NEAR(player->duration(), 2.0, 0.2);
    EXPECT_NEAR(player->currentTime(), 2.0, 0.3);
}

INSTANTIATE_TEST_SUITE_P(When, MpvReplaceTest,
    ::testing::Values(ReplaceCase { "beforeLoading", false }, ReplaceCase { "whilePlaying", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MpvMediaPlayerTest, RemovingTheItemStopsWithoutAnEnd)
{
    ASSERT_TRUE(openAndWait(server.streamUrl(videoId, 18)));
    player->play();
    ASSERT_TRUE(runUntil([&] { return player->currentTime() > 0.2; }));
    player->replaceCurrentItem(std::nullopt);
    EXPECT_EQ(player->status(), PlayerStatus::Unknown);
    EXPECT_EQ(player->currentTime(), -1.0);
    // mpv's events come in order: once a later item has loaded, the stop's have all come.
    player->pause();
    ASSERT_TRUE(openAndWait(downloadedFile(18)));
    EXPECT_EQ(recorder->finishes, 0);
    EXPECT_FALSE(player->error().has_value());
}

} // namespace

namespace {

// A media host that never answers: the stand-in holds the request until the test lets go.
class StalledProbeTest : public MpvMediaPlayerTest {
public:
    void SetUp() override
    {
        MpvMediaPlayerTest::SetUp();
        server.holdAnswers("/videoplayback");
    }
    void TearDown() override
    {
        server.releaseHeldAnswers();
        MpvMediaPlayerTest::TearDown();
    }
    // True once the probe's request waits at the stand-in.
    bool waitsAtTheHost(std::size_t count = 1)
    {
        return runUntil([&] { return server.heldAnswerCount() >= count; });
    }
};

TEST_F(StalledProbeTest, AProbeThatGetsNoAnswerReportsNoDurationAtItsDeadline)
{
    std::vector<double> reports;
    const auto probe = probeDuration(server.streamUrl(videoId, 18), [&](double duration) { reports.push_back(duration); }, std::chrono::seconds(5));
    ASSERT_TRUE(waitsAtTheHost());
    clock->advance(std::chrono::milliseconds(4999));
    loop->runUntilIdle();
    EXPECT_TRUE(reports.empty());
    clock->advance(std::chrono::milliseconds(1));
    loop->runUntilIdle();
    EXPECT_EQ(reports, std::vector<double> { -1.0 });
    // A later probe is not held back by the stalled one.
    server.releaseHeldAnswers();
    std::vector<double> later;
    const auto next = probeDuration(server.streamUrl(videoId, 18), [&](double duration) { later.push_back(duration); });
    ASSERT_TRUE(runUntil([&] { return !later.empty(); }));
    EXPECT_NEAR(later[0], kSeconds, 0.2);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(StalledProbeTest, ACancelledOrDroppedProbeNeverReports)
{
    int reports = 0;
    auto cancelled = probeDuration(server.streamUrl(videoId, 18), [&](double) { ++reports; });
    std::optional<DurationProbe> dropped = probeDuration(server.streamUrl(videoId, 36), [&](double) { ++reports; });
    ASSERT_TRUE(waitsAtTheHost(2));
    cancelled.cancel();
    dropped.reset();
    server.releaseHeldAnswers();
    clock->advance(DurationProbe::kDefaultDeadline);
    loop->runUntilIdle();
    // The cores wound down; nothing of them reaches the main loop any more.
    MpvMediaPlayer::waitForDestroyedPlayers();
    loop->runUntilIdle();
    EXPECT_EQ(reports, 0);
}

// A probe still under way when the program ends goes with the program's statics: its core
// is finished by the thread registry, which every core keeps alive (ASan checks the exit).
TEST_F(StalledProbeTest, AProbeLeftRunningAtExitIsFinishedCleanly)
{
    // The probe's deadline lives on a main loop that lasts as long as the process, as the
    // program's own does (deliberately never freed: it must outlive every static).
    static const auto* const processLoop = new std::shared_ptr<RunLoop>(std::make_shared<RunLoop>(std::make_shared<ManualClock>()));
    static std::optional<DurationProbe> leftRunning;
    RunLoop::setMain(*processLoop);
    leftRunning = probeDuration(server.streamUrl(videoId, 22), [](double) {}, std::chrono::hours(1));
    RunLoop::setMain(loop);
    ASSERT_TRUE(waitsAtTheHost());
}

// Dropping a player while mpv is still starting does not wait for mpv on the main thread
// (quick quality switches drop players that have not started yet).
TEST(MpvCoreStart, DroppingAPlayerWhileMpvStartsDoesNotWaitForIt)
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    bool passed = false;
    MpvCore::setStartGateForTesting([&] {
        std::unique_lock lock(mutex);
        // Bounded: a destructor that waited for this thread would come back only after the
        // limit, and find the gate passed.
        opened.wait_for(lock, kLimit, [&] { return open; });
        passed = true;
    });
    auto player = MpvMediaPlayer::create({ .audioOutput = false, .video = true });
    player->replaceCurrentItem(std::string("file:///nonexistent.mp4"));
    player.reset();
    {
        const std::lock_guard lock(mutex);
        EXPECT_FALSE(passed) << "the player's destruction waited for mpv to start";
        open = true;
    }
    opened.notify_all();
    MpvMediaPlayer::waitForDestroyedPlayers();
    MpvCore::setStartGateForTesting(nullptr);
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(passed);
}

} // namespace
