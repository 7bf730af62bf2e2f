#include "app/commands/KinoraCommandLine.h"
#include "tests/cache/ServiceDownloadSupport.h"

#include "platform/media/DurationProbe.h"
#include "platform/net/FileURL.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kinora::testing {
namespace {

// The kinora program in a child process against the in-process stand-in service, in the
// fixture's home: what a user at a terminal (or a crash) does to it.
class DownloadCommandsTest : public ServiceDownloadTest {
protected:
    pid_t spawnKinora(std::vector<std::string> arguments) { return spawnKinoraIn(m_env.home(), m_server.baseUrl(), std::move(arguments)); }

    pid_t spawnKinoraIn(const std::filesystem::path& home, const std::string& service, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { KINORA_BINARY, "--home", home.string(), "--service", service });
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Each child writes its own logs: one still running must not write into the next one's.
        ++m_spawned;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logOfLastChild("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logOfLastChild("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        return pid;
    }

    // The child's exit status; -1 when it did not exit by itself. A child still running
    // after the limit is killed and fails the test: a command that never ends is a fault.
    static int waitForExit(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (pidfd >= 0) {
            pollfd ready { pidfd, POLLIN, 0 };
            int polled;
            do
                polled = ::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
            while (polled < 0 && errno == EINTR);
            ::close(pidfd);
            if (polled == 0) {
                ADD_FAILURE() << "the kinora command did not end within " << limit.count() << " s";
                ::kill(pid, SIGKILL);
            }
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    int runKinora(std::vector<std::string> arguments) { return waitForExit(spawnKinora(std::move(arguments))); }

    std::filesystem::path logOfLastChild(const std::string& stream) const { return m_logs.path() / (stream + "-" + std::to_string(m_spawned)); }
    std::string childOut() const { return readFile(logOfLastChild("out")); }
    std::string childErr() const { return readFile(logOfLastChild("err")); }

    // The partial file of a video, once one exists.
    std::optional<std::filesystem::path> partialFile(const std::string& videoID) const
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_env.home() / "Caches" / "videos", error)) {
            if (entry.path().filename().string().starts_with(videoID + "_"))
                return entry.path();
        }
        return std::nullopt;
    }

    // Waits (for the child, not for time) until the partial file holds at least `bytes`.
    bool waitForPartialBytes(const std::string& videoID, std::uintmax_t bytes)
    {
        for (int i = 0; i < 3000; ++i) {
            std::error_code error;
            if (auto file = partialFile(videoID); file && std::filesystem::file_size(*file, error) >= bytes && !error)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    struct Outcome {
        int status;
        std::string out;
        std::string err;
    };

    // Waits (for the child, not for time) until the store holds the size the stream's
    // first answer gave: only then can a later run ask for the rest.
    bool waitForStoredSize(const std::string& videoID)
    {
        for (int i = 0; i < 3000; ++i) {
            const auto listed = run({ "--json", "downloads" });
            const auto document = nlohmann::json::parse(listed.out, nullptr, false);
            if (!document.is_discarded()) {
                for (const auto& download : document["downloads"]) {
                    if (download["videoID"] == videoID && download["size"].get<std::int64_t>() > 0)
                        return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A command in this process, for those that do not wait for downloads.
    Outcome run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", m_env.home().string(), "--service", m_server.baseUrl() });
        KinoraCommandLine commandLine;
        std::ostringstream out, err;
        const int status = commandLine.run(arguments, out, err);
        return { status, out.str(), err.str() };
    }

    TemporaryDirectory m_logs;
    int m_spawned = 0;
};

// Killed in the middle, the download resumes with a range and ends byte-identical; also
// when the server then ignores the range.
TEST_F(DownloadCommandsTest, AKilledDownloadResumesWhereItStopped)
{
    const std::uint64_t size = 6 * 1024 * 1024 + 5;
    for (const bool serverIgnoresRange : { false, true }) {
        const auto videoID = findVideo({ 18 }, {}, size);
        // The first transfer stops sending after 512 KiB and waits there to be killed.
        m_server.setFault(videoID, sim::FaultMode::holdingAfter(512 * 1024).forRequests(1));
        const pid_t child = spawnKinora({ "download", "--", videoID });
        ASSERT_TRUE(waitForPartialBytes(videoID, 512 * 1024));
        ASSERT_TRUE(waitForStoredSize(videoID));
        ::kill(child, SIGKILL);
        EXPECT_EQ(waitForExit(child), -1);
        const auto onDisk = std::filesystem::file_size(*partialFile(videoID));
        ASSERT_EQ(onDisk, 512u * 1024);
        m_server.releaseHeld(videoID);

        m_server.clearRequests();
        if (serverIgnoresRange)
            m_server.setFault(videoID, sim::FaultMode::ignoringRange());
        ASSERT_EQ(runKinora({ "download", "--", videoID }), 0) << childErr();
        EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=" + std::to_string(onDisk) + "-" });
        const auto finished = m_env.home() / "Documents" / "videos" / (videoID + ".mp4");
        EXPECT_TRUE(readFile(finished) == expectedBytes(videoID, 18, size)) << "ignoring range: " << serverIgnoresRange;
        EXPECT_FALSE(partialFile(videoID));
        m_server.clearFaults();
    }
}

TEST_F(DownloadCommandsTest, CtrlCStopsCleanlyAndALaterRunResumes)
{
    const std::uint64_t size = 5 * 1024 * 1024;
    const auto videoID = findVideo({ 18 }, {}, size);
    m_server.setFault(videoID, sim::FaultMode::holdingAfter(256 * 1024).forRequests(1));
    const pid_t child = spawnKinora({ "download", "--", videoID });
    ASSERT_TRUE(waitForPartialBytes(videoID, 256 * 1024));
    ::kill(child, SIGINT);
    EXPECT_EQ(waitForExit(child), 1);
    m_server.releaseHeld(videoID);
    EXPECT_NE(childErr().find("interrupted"), std::string::npos) << childErr();

    // Back in the queue, with its bytes.
    const auto listed = run({ "--json", "downloads" });
    ASSERT_EQ(listed.status, 0) << listed.err;
    const auto downloads = nlohmann::json::parse(listed.out)["downloads"];
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0]["stateName"], "queued");
    const auto onDisk = downloads[0]["bytes"].get<std::int64_t>();
    EXPECT_GT(onDisk, 0);

    m_server.clearRequests();
    // Without IDs: every unfinished download.
    ASSERT_EQ(runKinora({ "download" }), 0) << childErr();
    EXPECT_EQ(streamRanges(), std::vector<std::string> { "bytes=" + std::to_string(onDisk) + "-" });
    EXPECT_TRUE(readFile(m_env.home() / "Documents" / "videos" / (videoID + ".mp4")) == expectedBytes(videoID, 18, size));
    EXPECT_NE(childOut().find(videoID + " finished"), std::string::npos) << childOut();
}

TEST_F(DownloadCommandsTest, GivesUpAfterTheRetriesAndSaysSo)
{
    const auto videoID = findVideo({ 18 });
    m_server.setFault(videoID, sim::FaultMode::answering(404));
    EXPECT_EQ(runKinora({ "--json", "download", "https://www.youtube.com/watch?v=" + videoID + "&feature=share", "--retries", "0" }), 1);
    const auto outcome = nlohmann::json::parse(childOut());
    EXPECT_EQ(outcome["videos"][0]["videoID"], videoID);
    EXPECT_EQ(outcome["videos"][0]["givenUp"], true);
    EXPECT_FALSE(std::filesystem::exists(m_env.home() / "Documents" / "videos" / (videoID + ".mp4")));
}

// A video the service does not know, then a good one, one at a time: the run ends with the
// good one downloaded and the unknown one given up after its retry, and says why in the
// service's words; the reason stays with the video for the downloads list.
TEST_F(DownloadCommandsTest, EveryRunEndsAndSaysWhyAVideoFailed)
{
    const std::string unknown = "AAAAAAAAAAA";
    const std::string why = "The service refuses the video: This video does not exist.";
    const auto good = findVideo({ 18 });
    EXPECT_EQ(runKinora({ "download", "--max", "1", "--retries", "1", "--", unknown, good }), 1);
    EXPECT_NE(childErr().find(unknown + " could not be downloaded: " + why), std::string::npos) << childErr();
    EXPECT_NE(childOut().find(unknown + " failed: " + why + " (next attempt in "), std::string::npos) << childOut();
    EXPECT_NE(childOut().find(unknown + " gave up: " + why), std::string::npos) << childOut();
    EXPECT_TRUE(readFile(m_env.home() / "Documents" / "videos" / (good + ".mp4")) == expectedBytes(good, 18));

    const auto listed = run({ "downloads" });
    EXPECT_NE(listed.out.find(unknown + "  failed  0 B  " + unknown + "  (" + why + ")"), std::string::npos) << listed.out;
    const auto document = nlohmann::json::parse(run({ "--json", "downloads" }).out);
    ASSERT_EQ(document["downloads"].size(), 1u);
    EXPECT_EQ(document["downloads"][0]["error"], why);

    // Queued again by the user, it no longer stands failed for that reason.
    EXPECT_EQ(run({ "resume", unknown }).status, 0);
    EXPECT_TRUE(nlohmann::json::parse(run({ "--json", "downloads" }).out)["downloads"][0]["error"].is_null());
}

// A new download is named from the service's entry of the video, as a screen names it; a
// service that cannot be reached still lets it be queued, under its ID.
TEST_F(DownloadCommandsTest, NewDownloadsAreNamedFromTheServiceEntry)
{
    const auto videoID = findVideo({ 18 });
    std::string title;
    int duration = 0;
    m_server.withCatalogue([&](const sim::Catalogue& catalogue) {
        title = catalogue.video(videoID)->title;
        duration = catalogue.video(videoID)->durationSeconds;
    });
    m_services = {};
    ASSERT_EQ(runKinora({ "download", "--", videoID }), 0) << childErr();
    openServices();
    auto video = m_services.cache->videoOfID(videoID);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->title(), title);
    EXPECT_EQ(video->duration(), duration);
    EXPECT_FALSE(video->author().empty());
    EXPECT_NE(video->thumbnailUrl().find("/vi/" + videoID + "/"), std::string::npos) << video->thumbnailUrl();

    sim::Server down;
    ASSERT_TRUE(down.start().ok());
    const auto unreachable = down.baseUrl();
    down.stop();
    const auto other = findVideo({ 18 });
    m_services = {};
    EXPECT_EQ(waitForExit(spawnKinoraIn(m_env.home(), unreachable, { "download", "--retries", "0", "--", other })), 1);
    EXPECT_NE(childOut().find(other + ": no title from the service ("), std::string::npos) << childOut();
    openServices();
    auto queued = m_services.cache->videoOfID(other);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->title(), other);
    EXPECT_EQ(queued->state(), KNVideoState::Failed);
    EXPECT_EQ(queued->downloadError().value_or("").rfind("Cannot reach the service", 0), 0u) << queued->downloadError().value_or("");
}

// Under a home whose path holds a space, "#", "%" and "?", the file URL of a download
// still names its file.
TEST_F(DownloadCommandsTest, TheFileURLOfADownloadNamesItsFileUnderAnyHome)
{
    const auto home = m_logs.path() / "my videos #1 at 100% ?";
    const auto videoID = findVideo({ 18 });
    ASSERT_EQ(waitForExit(spawnKinoraIn(home, m_server.baseUrl(), { "--json", "download", "--", videoID })), 0) << childErr();
    const auto outcome = nlohmann::json::parse(childOut());
    const auto url = outcome["videos"][0]["url"].get<std::string>();
    EXPECT_EQ(url.find_first_of(" #?"), std::string::npos) << url;
    const auto path = platform::net::pathOfFileURL(url);
    ASSERT_TRUE(path) << url;
    EXPECT_EQ(*path, home / "Documents" / "videos" / (videoID + ".mp4"));
    EXPECT_TRUE(readFile(*path) == expectedBytes(videoID, 18));
}

// One process at a time runs the downloads of a store: a second download command queues
// its videos for the first and ends at once; a later run downloads what is left.
TEST_F(DownloadCommandsTest, ASecondDownloadCommandLeavesTheDownloadsToTheFirst)
{
    const std::uint64_t size = 2 * 1024 * 1024;
    const auto first = findVideo({ 18 }, {}, size);
    const auto second = findVideo({ 18 }, {}, size);
    m_server.setFault(first, sim::FaultMode::holdingAfter(256 * 1024).forRequests(1));
    const pid_t running = spawnKinora({ "download", "--", first });
    ASSERT_TRUE(waitForPartialBytes(first, 256 * 1024));

    const pid_t queuing = spawnKinora({ "download", "--", second });
    ASSERT_EQ(waitForExit(queuing, std::chrono::seconds(60)), 0) << childErr();
    EXPECT_NE(childOut().find("Another Kinora process is running the downloads; it takes these too"), std::string::npos) << childOut();
    openServices();
    auto queued = m_services.cache->videoOfID(second);
    ASSERT_TRUE(queued);
    EXPECT_NE(queued->state(), KNVideoState::Finished);
    m_services = {};

    m_server.releaseHeld(first);
    ASSERT_EQ(waitForExit(running), 0);
    ASSERT_EQ(runKinora({ "download" }), 0) << childErr();
    openServices();
    for (const auto& videoID : { first, second }) {
        auto video = m_services.cache->videoOfID(videoID);
        ASSERT_TRUE(video) << videoID;
        EXPECT_EQ(video->state(), KNVideoState::Finished) << videoID;
    }
}

TEST_F(DownloadCommandsTest, DownloadsIntoAFolderInTheQualityAsked)
{
    const auto videoID = findVideo({ 36, 18 });
    ASSERT_EQ(runKinora({ "download", "--quality", "240p", "--folder", "Trips", "--max", "1", "--", videoID }), 0) << childErr();
    EXPECT_TRUE(readFile(m_env.home() / "Documents" / "videos" / (videoID + ".3gpp")) == expectedBytes(videoID, 36));
    openServices();
    auto video = m_services.cache->videoOfID(videoID);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->state(), KNVideoState::Finished);
    EXPECT_EQ(video->quality(), "240p");
    EXPECT_EQ(video->folder()->name(), "Trips");
}

TEST_F(DownloadCommandsTest, RefusesWrongArguments)
{
    EXPECT_EQ(run({ "download", "not a video" }).status, 2);
    EXPECT_EQ(run({ "download", "abcdefghijk", "--quality", "480p" }).status, 2);
    EXPECT_EQ(run({ "download", "abcdefghijk", "--max", "9" }).status, 2);
    EXPECT_EQ(run({ "pause", "abcdefghijk" }).status, 1); // not in the library

    // A folder named with nothing but white space names none: refused before anything is
    // stored (the program itself, since a download that did start waits for its end).
    const auto videoID = findVideo({ 18 });
    for (const char* blank : { "", "  " }) {
        EXPECT_EQ(runKinora({ "download", "--folder", blank, "--", videoID }), 2) << childErr();
        // Start-up may log a line of its own after it (the first keyring item kept, when
        // the stand-in's cookies arrived before the refusal).
        EXPECT_EQ(childErr().substr(0, childErr().find('\n') + 1), "kinora: Please enter a name.\n");
    }
    openServices();
    EXPECT_FALSE(m_services.cache->videoOfID(videoID));
}

TEST_F(DownloadCommandsTest, ResolvePrintsTheStreamsLowestQualityFirst)
{
    const auto videoID = findVideo({ 36, 18, 22 });
    const auto outcome = run({ "resolve", "--", videoID });
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::istringstream lines(outcome.out);
    std::vector<std::string> labels;
    for (std::string line; std::getline(lines, line);) {
        labels.push_back(line.substr(0, line.find("  ")));
        EXPECT_NE(line.find(m_server.baseUrl() + "/videoplayback?"), std::string::npos) << line;
        EXPECT_NE(line.find("&signature="), std::string::npos) << line;
    }
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(labels[0], "240p");
    EXPECT_EQ(labels[1], "360p");
    EXPECT_EQ(labels[2], "720p");

    std::string failing;
    m_server.withCatalogue([&](const sim::Catalogue& catalogue) {
        for (const auto& video : catalogue.videos()) {
            if (video.playability == sim::Playability::Fails && failing.empty())
                failing = video.id;
        }
    });
    EXPECT_EQ(run({ "resolve", "--", failing }).status, 1);
}

TEST_F(DownloadCommandsTest, PauseResumeAndRemove)
{
    auto paused = addVideo(id(1), KNVideoState::Downloading);
    auto removed = addVideo(id(2), KNVideoState::Failed);
    ASSERT_TRUE(removed->setTemp("42").ok());
    m_services.stack->saveContext();
    writeFile(**removed->tempPath(), "partial");
    m_services = {};

    EXPECT_EQ(run({ "pause", id(1) }).status, 0);
    auto listed = run({ "downloads" });
    EXPECT_NE(listed.out.find(id(1) + "  paused"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find(id(2) + "  failed  7 B"), std::string::npos) << listed.out;
    EXPECT_EQ(run({ "resume", id(1) }).status, 0);
    EXPECT_NE(run({ "downloads" }).out.find(id(1) + "  queued"), std::string::npos);

    EXPECT_EQ(run({ "rm", id(2) }).status, 0);
    EXPECT_EQ(run({ "downloads" }).out.find(id(2)), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(m_env.home() / "Caches" / "videos"));
    openServices();
    EXPECT_FALSE(m_services.cache->videoOfID(id(2)));
    EXPECT_EQ(m_services.cache->videoOfID(id(1))->state(), KNVideoState::Queued);
}

struct RealDownloadCase {
    const char* quality;
    int itag;
    const char* extension;
};

void PrintTo(const RealDownloadCase& c, std::ostream* out) { *out << c.quality; }

class RealMediaDownloadTest : public DownloadCommandsTest, public ::testing::WithParamInterface<RealDownloadCase> {
};

// With real media on the stand-in, a downloaded video is a playable file of the entry's
// duration, in the container of its quality.
TEST_P(RealMediaDownloadTest, ADownloadedVideoOpensWithTheEntrysDuration)
{
    const auto& param = GetParam();
    const auto videoID = findVideo({ param.itag });
    ASSERT_TRUE(m_server.setRealMedia(videoID, 3));
    ASSERT_EQ(runKinora({ "--json", "download", "--quality", param.quality, "--", videoID }), 0) << childErr();
    const auto outcome = nlohmann::json::parse(childOut());
    const auto url = outcome["videos"][0]["url"].get<std::string>();
    const auto path = platform::net::pathOfFileURL(url);
    ASSERT_TRUE(path) << url;
    EXPECT_EQ(path->extension(), param.extension);
    const auto bytes = readFile(*path);
    EXPECT_EQ(bytes, m_server.streamBytes(videoID, param.itag, 0, 64 * 1024 * 1024));
    openServices();
    ASSERT_TRUE(m_services.cache->videoOfID(videoID));
    EXPECT_EQ(m_services.cache->videoOfID(videoID)->duration(), 3);

    std::optional<double> duration;
    const auto probe = platform::media::probeDuration(url, [&](double seconds) { duration = seconds; });
    ASSERT_TRUE(m_env.mainLoop().runUntil([&] { return duration.has_value(); }, std::chrono::seconds(30)));
    EXPECT_NEAR(*duration, 3.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Qualities, RealMediaDownloadTest,
    ::testing::Values(RealDownloadCase { "240p", 36, ".3gpp" }, RealDownloadCase { "360p", 18, ".mp4" }, RealDownloadCase { "720p", 22, ".mp4" }),
    [](const auto& info) { return std::string(info.param.quality); });

} // namespace
} // namespace kinora::testing
