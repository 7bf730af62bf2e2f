/*
 * Tests the pieces of the `play` command against a stored library. playQueue picks entries from
 * IDs, a folder, a playlist or the whole library. PlaySession drives a ManualMediaPlayer through a
 * queue, reporting each step as a JSON line and keys as commands. KinoraCommandLine sets the exit
 * status for refusals and failures. PlayQueueTest fills a StoreTest library for each test.
 * PlaySessionTest needs no store, only a catalogue with three fixed durations and a clock the
 * tests advance. PlayCommandTest adds an app delegate holding the store's services, so the command
 * line sees that library.
 */
#include "app/KNAppDelegate.h"
#include "app/commands/KinoraCommandLine.h"
#include "cache/KNPBPlaylist.h"
#include "cache/YCCoreDataPBVideoService.h"
#include "platform/media/ManualMediaCatalog.h"
#include "platform/media/ManualMediaPlayer.h"
#include "platform/media/MediaPlayerFactory.h"
#include "playback/commands/PlayQueue.h"
#include "playback/commands/PlaySession.h"
#include "tests/cache/StoreTestSupport.h"

#include <nlohmann/json.hpp>

#include <sstream>

using namespace std::chrono_literals;

namespace kinora::testing {
namespace {

// Builds a library whose states, folders and playlist order the queue cases below rely on.
class PlayQueueTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base fixture's store must exist before any video, folder or playlist is added.
        StoreTest::SetUp();
        // The library: 1 and 2 finished in the default folder, 3 still queued, 4 and 5
        // finished in "Trips" (5 first), a playlist "Mix" of 4, 3 and 1.
        for (int n : { 1, 2, 3, 4, 5 })
            addVideo(id(n), n == 3 ? KNVideoState::Queued : KNVideoState::Finished);
        // The folder must exist before videos are moved into it below.
        m_services.folder->creatFolderNamed("Trips");
        // Videos 5 and 4 are moved from the default folder into "Trips" in that order, which is
        // the order the folder case expects (5 then 4).
        m_services.folder->addVideos({ m_services.cache->videoOfID(id(5)), m_services.cache->videoOfID(id(4)) }, m_services.folder->defaultFolder()->name(), "Trips");
        // The playlist holds 4, 3 and 1. Video 3 is still queued, so the playlist case expects
        // only 4 then 1.
        auto mix = m_services.playlist->createPlaylistWithName("Mix");
        YCCoreDataPBVideoService::create(m_services.stack, mix)
            ->setVideos({ m_services.cache->videoOfID(id(4)), m_services.cache->videoOfID(id(3)), m_services.cache->videoOfID(id(1)) }, mix);
    }
};

// One request to playQueue and what it should produce.
struct QueueCase {
    const char* name;
    PlayQueueRequest request;
    // Compared in order to the queue's IDs, except for the whole-library case, which is reordered
    // in the test.
    std::vector<int> videos; // the queue's videos by number; empty when refused
    // Compared to the error's code only when videos is empty.
    long status; // the exit status of a refusal
};

void PrintTo(const QueueCase& c, std::ostream* out) { *out << c.name; }

class PlayQueueCases : public PlayQueueTest, public ::testing::WithParamInterface<QueueCase> { };

TEST_P(PlayQueueCases, SelectsTheFinishedVideosOfTheSourceInItsOrder)
{
    const auto& c = GetParam();
    // The result holds either the queue or an error; it converts to false on a refusal.
    const auto queue = playQueue(m_services, c.request);
    if (c.videos.empty()) {
        ASSERT_FALSE(queue);
        EXPECT_EQ(queue.error().code(), c.status) << queue.error().localizedDescription();
        return;
    }
    ASSERT_TRUE(queue) << queue.error().localizedDescription();
    std::vector<std::string> ids;
    for (const auto& entry : *queue)
        ids.push_back(entry.video->videoID());
    std::vector<std::string> expected;
    for (int n : c.videos)
        expected.push_back(id(n));
    // With no IDs, folder or playlist, the expected numbers are reordered to match the library's
    // own listing. They are sorted for binary_search, then the library's videos are kept in cache
    // order when they are among them. For example, {1, 2, 4, 5} comes back in whatever order
    // cache->videos() lists those four.
    if (c.request.ids.empty() && !c.request.folder && !c.request.playlist) {
        // The whole library comes in the library's own order.
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> library;
        for (const auto& video : m_services.cache->videos())
            if (std::binary_search(expected.begin(), expected.end(), video->videoID()))
                library.push_back(video->videoID());
        expected = library;
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(queue->front().contentURL.rfind("file://", 0), 0u);
}

// Video 3 is queued, not finished: it is skipped among IDs and alone it is refused with 1. Usage
// faults (two sources, malformed ID) give 2, and unknown videos, folders or playlists give 1.
INSTANTIATE_TEST_SUITE_P(Cases, PlayQueueCases,
    ::testing::Values(QueueCase { "byIDSkipsUnfinished", { { "video2_____", "video3_____", "video1_____" }, std::nullopt, std::nullopt }, { 2, 1 }, 0 },
        QueueCase { "folderInItsOrder", { {}, "Trips", std::nullopt }, { 5, 4 }, 0 },
        QueueCase { "playlistInItsOrder", { {}, std::nullopt, "Mix" }, { 4, 1 }, 0 },
        QueueCase { "wholeLibrary", { {}, std::nullopt, std::nullopt }, { 1, 2, 4, 5 }, 0 },
        QueueCase { "twoSources", { { "video1_____" }, "Trips", std::nullopt }, {}, 2 },
        QueueCase { "notAnID", { { "no/such id" }, std::nullopt, std::nullopt }, {}, 2 },
        QueueCase { "unknownVideo", { { "video9_____" }, std::nullopt, std::nullopt }, {}, 1 },
        QueueCase { "unknownFolder", { {}, "Nowhere", std::nullopt }, {}, 1 },
        QueueCase { "unknownPlaylist", { {}, std::nullopt, "Nothing" }, {}, 1 },
        QueueCase { "onlyAnUnstartedDownload", { { "video3_____" }, std::nullopt, std::nullopt }, {}, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

// A session on manual players: every line it prints, parsed.
class PlaySessionTest : public ::testing::Test {
protected:
    // The three entries last 3 s, 2.5 s and 4 s; the traces and the repeat test count on these
    // durations.
    void SetUp() override
    {
        catalog = std::make_shared<platform::media::ManualMediaCatalog>();
        catalog->setDuration(urlOf(0), 3.0);
        catalog->setDuration(urlOf(1), 2.5);
        catalog->setDuration(urlOf(2), 4.0);
    }
    static std::string urlOf(int i) { return "file:///videos/v" + std::to_string(i) + ".mp4"; }

    // Each entry is titled "Video i" and points at urlOf(i). JSON output is forced whatever the
    // options say. exits gathers every status reported, so a second exit would show as a second
    // element.
    void start(int count, PlaySession::Options options)
    {
        std::vector<YCAVPlayerVideo> videos;
        for (int i = 0; i < count; ++i)
            videos.push_back({ "", "Video " + std::to_string(i), "Author", nullptr, urlOf(i) });
        options.json = true;
        player = catalog->makePlayer();
        session = PlaySession::start(std::move(videos), options, player, out, [this](int status) { exits.push_back(status); });
    }
    std::vector<nlohmann::json> lines() const
    {
        std::vector<nlohmann::json> parsed;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);)
            parsed.push_back(nlohmann::json::parse(line));
        return parsed;
    }
    // The events in order, a position as "position 1.0/3.0", a start as "start 1".
    std::vector<std::string> events() const
    {
        std::vector<std::string> names;
        for (const auto& line : lines()) {
            std::string name = line["event"];
            if (name == "start" || name == "finish")
                name += " " + std::to_string(int(line["index"]));
            else if (name == "state")
                name += " " + std::string(line["state"]);
            else if (name == "position") {
                std::ostringstream text;
                text << name << ' ' << double(line["position"]) << '/' << double(line["duration"]);
                name = text.str();
            }
            names.push_back(name);
        }
        return names;
    }

    AppEnvironment env;
    std::shared_ptr<platform::media::ManualMediaCatalog> catalog;
    std::shared_ptr<platform::media::ManualMediaPlayer> player;
    std::ostringstream out;
    std::shared_ptr<PlaySession> session;
    std::vector<int> exits;
};

// Two entries last 3 s plus 2.5 s, so 10 s covers the whole queue. The trace ends with "end",
// there is one exit of 0, and the player has no current item left.
TEST_F(PlaySessionTest, PlaysTheQueueToItsEndReportingEachStep)
{
    start(2, {});
    env.clock().advance(10s);
    EXPECT_EQ(events(), (std::vector<std::string> { "start 0", "state playing", "position 0.8/3", "position 1.8/3", "finish 0", "state paused",
                            "start 1", "state playing", "position 0.7/2.5", "finish 1", "state paused", "end" }));
    EXPECT_EQ(exits, std::vector<int> { 0 });
    EXPECT_EQ(lines()[0]["title"], "Video 0");
    EXPECT_FALSE(player->currentItemUrl()) << "stopped at the end";
}

// A key sequence and the state expected after it.
struct KeyCase {
    const char* name;
    std::string keys;
    int index; // the current entry afterwards
    // The player's rate truncated to int, so 0 is paused and 1 is playing.
    int rate;
    // Empty when the session is still running.
    std::optional<int> exit;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class PlaySessionKeys : public PlaySessionTest, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(PlaySessionKeys, KeysDriveTheQueue)
{
    const auto& c = GetParam();
    start(3, {});
    // The first entry is playing for 1 s before any key, and each key is followed by 300 ms for
    // its effect to show.
    env.clock().advance(1s);
    for (char key : c.keys) {
        session->handleKey(key);
        env.clock().advance(300ms);
    }
    EXPECT_EQ(session->controller()->currIndex(), c.index);
    EXPECT_EQ(int(player->rate()), c.rate);
    EXPECT_EQ(session->exitStatus(), c.exit);
}

// Space pauses and a second space resumes. n and p move between entries. q and Ctrl-C (0x03) end
// with 0. Unlisted keys change nothing. Three n's on three entries step past the last one: the
// index stays 2, the player stops and the exit status is 0.
INSTANTIATE_TEST_SUITE_P(Cases, PlaySessionKeys,
    ::testing::Values(KeyCase { "space", " ", 0, 0, std::nullopt }, KeyCase { "spaceTwice", "  ", 0, 1, std::nullopt },
        KeyCase { "next", "n", 1, 1, std::nullopt }, KeyCase { "nextThenPrevious", "np", 0, 1, std::nullopt },
        KeyCase { "quit", "q", 0, 0, 0 }, KeyCase { "ctrlC", "\x03", 0, 0, 0 }, KeyCase { "otherKeys", "xz?", 0, 1, std::nullopt },
        KeyCase { "nextPastTheEnd", "nnn", 2, 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaySessionTest, AnEntryThatFailsEndsWithStatusOne)
{
    // Entry 0 plays its 3 s; opening entry 1 then fails, and that ends the run.
    catalog->setOpenFailure(urlOf(1), platform::Error("test", 5, "broken file"));
    start(3, {});
    env.clock().advance(10s);
    const auto all = lines();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back()["event"], "error");
    EXPECT_EQ(all.back()["message"], "broken file");
    EXPECT_EQ(all.back()["index"], 1);
    EXPECT_EQ(exits, std::vector<int> { 1 });
}

// A failure 1 s into entry 0 ends the run at once: the status is checked without advancing the
// clock.
TEST_F(PlaySessionTest, AFailureWhilePlayingEndsWithStatusOne)
{
    start(2, {});
    env.clock().advance(1s);
    player->failPlayback(platform::Error("net", 7, "connection lost"));
    EXPECT_EQ(exits, std::vector<int> { 1 });
    EXPECT_EQ(lines().back()["message"], "connection lost");
}

TEST_F(PlaySessionTest, StartRepeatAndShuffleComeFromTheOptions)
{
    // The session starts on entry 2, the 4 s one, and repeats it. In 9 s that entry finishes
    // twice, the index stays 2, and the session never exits.
    start(3, { 2, 2, false, true });
    env.clock().advance(9s); // two rounds of the 4 s entry
    EXPECT_EQ(session->controller()->currIndex(), 2);
    const auto seen = events();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "finish 2"), 2);
    EXPECT_TRUE(exits.empty());

    // Only the output is cleared for the second session; exits keeps the first session's record.
    out.str("");
    start(3, { 0, 0, true, true });
    EXPECT_EQ(session->controller()->shuffleMode(), 1);
}

// The command itself, in this process: refusals and a run that ends on a broken file
// before any time passes.
class PlayCommandTest : public PlayQueueTest {
protected:
    // The delegate is given the fixture's store services and made the shared delegate, so the
    // command line, run in this process, reads this library.
    void SetUp() override
    {
        PlayQueueTest::SetUp();
        m_delegate = std::make_shared<KNAppDelegate>();
        m_delegate->setCoreDataServices(m_services.stack, m_services.cache, m_services.history, m_services.folder, m_services.playlist);
        YCAppDelegate::setSharedDelegate(m_delegate);
    }
    // Undoes SetUp and anything a test installed, in reverse order, before the base fixture
    // removes its store.
    void TearDown() override
    {
        platform::media::resetMediaPlayerFactory();
        YCAppDelegate::setSharedDelegate(nullptr);
        StoreServices::setShared({});
        PlayQueueTest::TearDown();
    }
    // Prepends --home with the test's home directory. Returns the status and standard output, and
    // copies the error output to err only when it is given.
    std::pair<int, std::string> run(std::vector<std::string> arguments, std::string* err = nullptr)
    {
        arguments.insert(arguments.begin(), { "--home", m_env.home().string() });
        KinoraCommandLine commandLine;
        std::ostringstream out, errors;
        const int status = commandLine.run(arguments, out, errors);
        if (err)
            *err = errors.str();
        return { status, out.str() };
    }
    std::shared_ptr<KNAppDelegate> m_delegate;
};

struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class PlayCommandRefusals : public PlayCommandTest, public ::testing::WithParamInterface<CommandCase> { };

// A refusal must also explain itself: the error output cannot be empty.
TEST_P(PlayCommandRefusals, WrongUsageIsTwoAndWhatCannotPlayIsOne)
{
    const auto& c = GetParam();
    std::string err;
    EXPECT_EQ(run(c.arguments, &err).first, c.status) << err;
    EXPECT_FALSE(err.empty());
}

// Options that cannot be used give 2. For example, "Trips" holds two videos at indices 0 and 1, so
// --start 2 is outside it, and -1 is never valid. A source that exists nowhere, or a bare play on
// this library, gives 1.
INSTANTIATE_TEST_SUITE_P(Cases, PlayCommandRefusals,
    ::testing::Values(CommandCase { "badRepeat", { "play", "--repeat", "twice" }, 2 },
        CommandCase { "startOutside", { "play", "--folder", "Trips", "--start", "2" }, 2 },
        CommandCase { "negativeStart", { "play", "--start", "-1" }, 2 }, CommandCase { "twoSources", { "play", "--folder", "Trips", "--playlist", "Mix" }, 2 },
        CommandCase { "unknownFolder", { "play", "--folder", "Nowhere" }, 1 }, CommandCase { "notMedia", { "play" }, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayCommandTest, ABrokenFileEndsTheRunWithStatusOneAndAJsonLine)
{
    // Installed as the factory, an empty catalogue makes every open fail. The run prints its
    // "start" line, then an "error" line, and exits with 1 before any time passes.
    auto catalog = std::make_shared<platform::media::ManualMediaCatalog>(); // knows no file: every open fails
    catalog->installAsFactory();
    const auto [status, out] = run({ "play", "--json", id(1) });
    EXPECT_EQ(status, 1);
    std::istringstream in(out);
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line)["event"]);
    EXPECT_EQ(events, (std::vector<std::string> { "start", "error" }));
}

} // namespace
} // namespace kinora::testing
