/*
 * Runs the kinora command line against a real store and checks exit status, text output, JSON
 * output and the store afterwards. Each test first seeds videos, folders, playlists or history
 * through the fixture's services. It then runs commands through KinoraCommandLine in the fixture's
 * home and inspects the same services. SetUp installs a KNAppDelegate wired to those services as
 * the shared delegate, and TearDown clears it. The cases show status 0 for success, 2 for
 * malformed arguments and 1 for a refusal by a service or a missing object.
 */
#include "app/KNAppDelegate.h"
#include "core/PreferenceKeys.h"
#include "core/Preferences.h"
#include "app/commands/KinoraCommandLine.h"
#include "core/YCApplication.h"
#include "core/YCRegionService.h"
#include "cache/KNPBVideo.h"
#include "cache/YCVideoDownloadService.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Reachability.h"
#include "tests/cache/StoreTestSupport.h"

#include <functional>
#include <sstream>

using namespace platform;

namespace kinora::testing {
namespace {

// The exit status of one command run, with everything it wrote to standard output and standard
// error.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The commands run against the application's services (so the fake player's guard
// applies), in the same home as the fixture.
class CacheCommandsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The delegate gets the fixture's store services, so the commands and the test's own
        // checks read and write the same stack, cache, history, folder and playlist.
        m_delegate = std::make_shared<KNAppDelegate>();
        m_delegate->setCoreDataServices(m_services.stack, m_services.cache, m_services.history, m_services.folder, m_services.playlist);
        YCAppDelegate::setSharedDelegate(m_delegate);
    }
    void TearDown() override
    {
        // The shared delegate and the shared store services are cleared before the base teardown,
        // so a later test cannot reach this test's objects.
        YCAppDelegate::setSharedDelegate(nullptr);
        StoreServices::setShared({});
        StoreTest::TearDown();
    }

    Outcome run(std::vector<std::string> arguments)
    {
        // The home always goes first: {"library"} becomes {"--home", <home>, "library"}, so every
        // command works in the fixture's home.
        arguments.insert(arguments.begin(), { "--home", m_env.home().string() });
        KinoraCommandLine commandLine;
        std::ostringstream out, err;
        // Both streams are captured in memory rather than written to the console, so the tests can
        // compare them exactly.
        const int status = commandLine.run(arguments, out, err);
        return { status, out.str(), err.str() };
    }

    nlohmann::json json(std::vector<std::string> arguments)
    {
        // "--json" goes before the command, and run then puts "--home <home>" before that, giving
        // "--home <home> --json library".
        arguments.insert(arguments.begin(), "--json");
        const auto outcome = run(std::move(arguments));
        // EXPECT rather than ASSERT, so a failed command still reports its stderr; parsing stdout
        // then throws if it holds no JSON.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return nlohmann::json::parse(outcome.out);
    }

    std::shared_ptr<KNAppDelegate> m_delegate;
};

// The library lists the newest video first: id(2), added after id(1), comes out at index 0.
TEST_F(CacheCommandsTest, LibraryListsStateFolderQualityAndSize)
{
    auto finished = addVideo(id(1), KNVideoState::Finished);
    finished->setSize(1234567);
    addVideo(id(2), KNVideoState::Paused);
    // The rows are saved before any command reads the library.
    m_services.stack->saveContext();

    const auto document = json({ "library" });
    ASSERT_EQ(document["videos"].size(), 2u);
    const auto& newest = document["videos"][0];
    EXPECT_EQ(newest["videoID"], id(2));
    EXPECT_EQ(newest["stateName"], "paused");
    EXPECT_EQ(document["videos"][1]["state"], KNVideoState::Finished);
    EXPECT_EQ(document["videos"][1]["size"], 1234567);
    EXPECT_EQ(newest["folder"], "Cache");
    EXPECT_EQ(newest["quality"], "360p");

    const auto text = run({ "library" });
    // The text form puts the ID and then the state name two spaces apart, and the size and then
    // the title two spaces apart.
    EXPECT_NE(text.out.find(id(1) + "  finished"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1234567  Title " + id(1)), std::string::npos) << text.out;
}

// An empty list says so in one line; its JSON is an empty list.
TEST_F(CacheCommandsTest, EmptyListsSaySo)
{
    // A command, the last line its text form must end with, and the JSON key that must hold an
    // empty list.
    struct Case {
        std::vector<std::string> arguments;
        const char* line;
        const char* jsonKey;
    };
    // An empty playlist is needed so that "playlists show Mix" has something to show.
    ASSERT_EQ(run({ "playlists", "create", "Mix" }).status, 0);
    const Case cases[] = {
        { { "downloads" }, "No unfinished downloads\n", "downloads" },
        { { "library" }, "The library is empty\n", "videos" },
        { { "history", "list" }, "No watched videos\n", "videos" },
        { { "playlists", "show", "Mix" }, "The playlist \"Mix\" is empty\n", "videos" },
    };
    for (const auto& c : cases) {
        const auto text = run(c.arguments);
        EXPECT_EQ(text.status, 0) << c.arguments[0] << ": " << text.err;
        // Only the end is compared, so lines printed before the empty-list message do not matter.
        EXPECT_TRUE(text.out.ends_with(c.line)) << c.arguments[0] << ": " << text.out;
        const auto document = json(c.arguments);
        EXPECT_TRUE(document[c.jsonKey].is_array() && document[c.jsonKey].empty()) << c.arguments[0] << ": " << document.dump();
    }
    // Once its only playlist is deleted, "playlists list" prints its own empty line and an empty
    // JSON list.
    ASSERT_EQ(run({ "playlists", "delete", "Mix" }).status, 0);
    EXPECT_EQ(run({ "playlists", "list" }).out, "No playlists\n");
    EXPECT_TRUE(json({ "playlists", "list" })["playlists"].empty());
}

// Each refusal is matched by exit status and by a piece of its stderr. Afterwards, the store must
// be exactly as the setup left it.
TEST_F(CacheCommandsTest, ExitStatusesAndRefusals)
{
    addVideo(id(1), KNVideoState::Finished);
    addVideo(id(2), KNVideoState::Finished);
    // The fake player reports id(2) as playing, so its guard refuses to delete that video.
    m_player->playing = { id(2) };
    ASSERT_EQ(run({ "folders", "create", "Music" }).status, 0);
    ASSERT_EQ(run({ "playlists", "create", "Mix" }).status, 0);

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    // Cases that give the whole message, with "kinora: " and the newline, check the exact form;
    // the others match only a fragment.
    const std::vector<Case> cases {
        { { "folders" }, 2, "needs a subcommand" },
        { { "folders", "create" }, 2, "NAME" },
        { { "folders", "create", "Music" }, 1, "kinora: Folder Exists: A folder with this name already exists. Please choose another name." },
        // A name of nothing but white space is refused before the store is touched.
        { { "folders", "create", "" }, 2, "kinora: Please enter a name.\n" },
        { { "folders", "create", "   " }, 2, "kinora: Please enter a name.\n" },
        { { "folders", "create", "\t\n" }, 2, "kinora: Please enter a name.\n" },
        { { "folders", "rename", "Music", " " }, 2, "kinora: Please enter a name.\n" },
        { { "playlists", "create", "" }, 2, "kinora: Please enter a name.\n" },
        { { "playlists", "create", "  " }, 2, "kinora: Please enter a name.\n" },
        { { "download", "--retries", "abc" }, 2, "--retries: must be a number from 0 to 1000, not \"abc\"" },
        { { "download", "--max", "9" }, 2, "--max: must be from 1 to 5, not 9" },
        { { "folders", "rename", "Cache", "Other" }, 1, "kinora: Rename: The default folder cannot be renamed." },
        { { "folders", "rename", "Music", "Cache" }, 1, "Folder Exists" },
        { { "folders", "rename", "Nowhere", "X" }, 1, "no folder named \"Nowhere\"" },
        { { "folders", "delete", "Cache" }, 1, "kinora: Cannot Delete Folder: The default folder “Cache” cannot be deleted." },
        { { "folders", "move", id(1) }, 2, "--to" },
        { { "folders", "move", "../../etc", "--to", "Music" }, 2, "kinora: \"../../etc\" is neither a video ID nor a video link\n" },
        { { "folders", "move", "https://example.com/watch?v=../../etc", "--to", "Music" }, 2, "is neither a video ID nor a video link" },
        { { "folders", "move", id(9), "--to", "Music" }, 1, "no video " + id(9) },
        { { "folders", "move", id(1), "--to", "Nowhere" }, 1, "no folder named" },
        { { "folders", "order", id(1), "7" }, 2, "outside 0 to 1" },
        { { "folders", "order", id(1), "x" }, 2, "POSITION" },
        { { "library", "delete", id(1), id(2) }, 1, "kinora: Video Is Playing: This video is playing in the player. Stop playback before deleting it." },
        { { "playlists", "create", "Mix" }, 1, "kinora: Name Not Available: Please enter a name that no other playlist uses." },
        { { "playlists", "show", "Nothing" }, 1, "no playlist named" },
        { { "playlists", "move", "Mix", id(1), "0" }, 1, "is not in the playlist" },
        { { "history", "forget", id(5) }, 1, "no video " + id(5) + " in the history" },
        { { "history", "forget", "x" }, 2, "is neither a video ID nor a video link" },
        // What the user typed is quoted escaped, so it cannot steer the terminal.
        { { "history", "forget", "\x1b[31m" }, 2, "kinora: \"\\x1b[31m\" is neither a video ID nor a video link\n" },
        { { "library", "delete", "\x1b]0;x\x07" }, 2, "kinora: \"\\x1b]0;x\\x07\" is neither" },
    };
    for (const auto& c : cases) {
        // The arguments are printed with any failure, so a failing case names itself.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    }
    // Nothing was changed by the refusals.
    EXPECT_EQ(m_services.cache->videoCount(), 2u);
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache", "Music" }));
    EXPECT_EQ(m_services.playlist->playlists().size(), 1u);
    EXPECT_EQ(m_services.cache->videoOfID(id(1))->folder()->name(), "Cache");

    // The refusal as JSON, for scripts.
    auto refused = run({ "--json", "folders", "delete", "Cache" });
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(nlohmann::json::parse(refused.out)["refused"]["title"], "Cannot Delete Folder");
}

TEST_F(CacheCommandsTest, FolderCommandsFollowTheServiceRules)
{
    for (int n = 0; n < 3; ++n)
        addVideo(id(n), KNVideoState::Finished);
    ASSERT_EQ(run({ "folders", "create", "Music" }).status, 0);
    // The new folder becomes the cache destination, so the rename below can be seen to carry the
    // preference along.
    ASSERT_EQ(run({ "settings", "set", "UserDefaultCacheDestination", "Music" }).status, 0);
    ASSERT_EQ(run({ "folders", "rename", "Music", "Songs" }).status, 0);
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Songs");
    // "* " marks the destination folder. Cache still holds all three videos, because none has been
    // moved yet.
    EXPECT_EQ(run({ "folders", "list" }).out, "  Cache  (3 videos)\n* Songs  (0 videos)\n");

    // The moved videos get positions in the order they were named: id(2) at 0 and id(0) at 1.
    auto moved = json({ "folders", "move", id(2), id(0), "--to", "Songs" });
    ASSERT_EQ(moved["videos"].size(), 2u);
    EXPECT_EQ(moved["videos"][0]["videoID"], id(2));
    EXPECT_EQ(moved["videos"][1]["folderOrder"], 1);
    EXPECT_EQ(m_services.cache->videoOfID(id(1))->folderOrder(), 0) << "the source folder closes its gaps";

    // Moving id(0) to position 0 shifts id(2) down to 1.
    auto ordered = json({ "folders", "order", id(0), "0" });
    EXPECT_EQ(ordered["videos"][0]["videoID"], id(0));
    EXPECT_EQ(ordered["videos"][1]["videoID"], id(2));

    // Deleting the folder deletes its two videos from the store as well, not just the folder: the
    // count falls from 3 to 1.
    EXPECT_EQ(run({ "folders", "delete", "Songs" }).status, 0);
    EXPECT_EQ(m_services.cache->videoCount(), 1u);
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache" }));
}

// After any deletion or move, the positions a folder shows are 0 to count - 1, and the
// last one shown is accepted by "folders order".
TEST_F(CacheCommandsTest, FolderPositionsShownAreThePositionsAccepted)
{
    struct Case {
        const char* name;
        std::function<void()> change; // on a folder "Trips" holding id(0) to id(3) at 0 to 3
        std::vector<std::string> left;                // the folder's videos afterwards, in order
    };
    // Five cases remove or move a video through a command or the folder service. The last case
    // writes positions directly instead.
    const std::vector<Case> cases {
        { "library delete in the middle", [this] { ASSERT_EQ(run({ "library", "delete", id(1) }).status, 0); },
            { id(0), id(2), id(3) } },
        { "library delete of the first two", [this] { ASSERT_EQ(run({ "library", "delete", id(0), id(1) }).status, 0); },
            { id(2), id(3) } },
        { "download removed", [this] { ASSERT_EQ(run({ "rm", id(2) }).status, 0); }, { id(0), id(1), id(3) } },
        { "moved to another folder", [this] { ASSERT_EQ(run({ "folders", "move", id(0), "--to", "Cache" }).status, 0); },
            { id(1), id(2), id(3) } },
        { "deleted through the folders screen", [this] {
             // This deletes through the folder service directly, not through the command line.
             auto folder = m_services.folder->folderNamed("Trips");
             m_services.folder->deleteVideos({ m_services.cache->videoOfID(id(3)) }, folder);
         }, { id(0), id(1), id(2) } },
        { "gaps and twins left by an older version", [this] {
             // Positions 0, 4, 4 and 9 leave gaps and a duplicate; the listing still yields id(0)
             // to id(3) in that order.
             for (const auto& [n, order] : { std::pair { 0, 0 }, { 1, 4 }, { 2, 4 }, { 3, 9 } })
                 m_services.cache->videoOfID(id(n))->setFolderOrder(order);
             m_services.stack->saveContext();
         }, { id(0), id(1), id(2), id(3) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts over: all videos are deleted, Trips is created if missing, and four
        // fresh videos are put into it.
        for (const auto& video : m_services.cache->videos())
            m_services.cache->deleteObject(video);
        if (!m_services.folder->folderExists("Trips"))
            m_services.folder->creatFolderNamed("Trips");
        std::vector<std::shared_ptr<KNVideo>> videos;
        for (int n = 0; n < 4; ++n)
            videos.push_back(addVideo(id(n), 2));
        // The four videos go from Cache into Trips at positions 0 to 3, the state that the change
        // field's comment assumes.
        m_services.folder->addVideos(videos, "Cache", "Trips");

        c.change();
        auto trips = m_services.folder->folderNamed("Trips");
        std::vector<std::string> left;
        for (const auto& video : m_services.folder->orderedVideosInFolder(*trips))
            left.push_back(video->videoID());
        EXPECT_EQ(left, c.left);
        // For the case that writes positions by hand, the stored numbers are not checked; only the
        // listing order and the positions "folders order" reports are.
        const bool renumbered = std::string(c.name) != "gaps and twins left by an older version";
        for (std::size_t i = 0; i < left.size() && renumbered; ++i)
            EXPECT_EQ(m_services.cache->videoOfID(left[i])->folderOrder(), static_cast<std::int32_t>(i)) << left[i];

        // The first video to the last position shown.
        const auto last = std::to_string(left.size() - 1);
        const auto ordered = json({ "folders", "order", left.front(), last });
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < ordered["videos"].size(); ++i) {
            // Each position reported in the JSON equals its index, so the reply is numbered from 0
            // to count - 1 without gaps.
            EXPECT_EQ(ordered["videos"][i]["folderOrder"], i);
            shown.push_back(ordered["videos"][i]["videoID"]);
        }
        std::vector<std::string> expected(left.begin() + 1, left.end());
        expected.push_back(left.front());
        EXPECT_EQ(shown, expected);
        // Position count, for example "3" for three videos, is refused with the usage status 2.
        EXPECT_EQ(run({ "folders", "order", left.front(), std::to_string(left.size()) }).status, 2) << "one past the last is refused";
    }
}

TEST_F(CacheCommandsTest, PlaylistCommands)
{
    for (int n = 0; n < 3; ++n)
        addVideo(id(n), KNVideoState::Finished);
    ASSERT_EQ(run({ "playlists", "create", "Mix" }).status, 0);
    // The playlist keeps the order the videos are named in, not their order in the library.
    auto set = json({ "playlists", "set", "Mix", id(2), id(0), id(1) });
    ASSERT_EQ(set["videos"].size(), 3u);
    EXPECT_EQ(set["videos"][0]["videoID"], id(2));

    // Moving id(1) to 0 turns id(2), id(0), id(1) into id(1), id(2), id(0); each line shows the
    // position, the ID and the title.
    EXPECT_EQ(run({ "playlists", "move", "Mix", id(1), "0" }).out, "0  " + id(1) + "  Title " + id(1) + "\n1  " + id(2) + "  Title " + id(2) + "\n2  " + id(0)
            + "  Title " + id(0) + "\n");
    // Position 3 is past the last of three videos, so it is refused as a usage error.
    EXPECT_EQ(run({ "playlists", "move", "Mix", id(1), "3" }).status, 2);
    EXPECT_EQ(run({ "playlists", "list" }).out, "Mix  (3 videos)\n");

    // A video deleted from the library leaves the playlist numbered without gaps.
    ASSERT_EQ(run({ "library", "delete", id(2) }).status, 0);
    const auto shown = json({ "playlists", "show", "Mix" });
    ASSERT_EQ(shown["videos"].size(), 2u);
    EXPECT_EQ(shown["videos"][1]["order"], 1);

    // Deleting the playlist leaves its videos in the library: two remain.
    ASSERT_EQ(run({ "playlists", "delete", "Mix" }).status, 0);
    EXPECT_EQ(json({ "playlists", "list" })["playlists"].size(), 0u);
    EXPECT_EQ(m_services.cache->videoCount(), 2u);
}

TEST_F(CacheCommandsTest, HistoryCommands)
{
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(1), "One", "A", "", 10 }).ok());
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(2), "Two", "A", "", 10 }).ok());

    auto listed = json({ "history", "list" });
    EXPECT_TRUE(listed["enabled"]);
    ASSERT_EQ(listed["videos"].size(), 2u);
    // The history lists the most recent entry first.
    EXPECT_EQ(listed["videos"][0]["videoID"], id(2));

    EXPECT_EQ(run({ "history", "forget", id(2) }).status, 0);
    // Turning the history off keeps what it holds: one entry is still listed afterwards.
    EXPECT_EQ(run({ "history", "off" }).out, "History is off\n");
    EXPECT_EQ(json({ "history", "list" })["videos"].size(), 1u);
    // Turning it on again empties it.
    EXPECT_EQ(run({ "history", "on" }).status, 0);
    EXPECT_EQ(json({ "history", "list" })["videos"].size(), 0u);

    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(3), "Three", "A", "", 10 }).ok());
    EXPECT_EQ(run({ "history", "clear" }).status, 0);
    EXPECT_EQ(m_services.history->count(), 0u);
}

// `settings set` takes the owners' accessors, as their screens do: the effects follow.
TEST_F(CacheCommandsTest, SettingsSetGoesThroughTheOwnersAccessors)
{
    // The monitor is given to the delegate, so the Wi-Fi-only setting posts the reachability
    // notification with this monitor as its object.
    auto monitor = platform::Reachability::create(m_env.home());
    m_delegate->setReachWifi(monitor);
    struct Case {
        const char* key;
        const char* value;
        // The notification the owner posts, and its object; none when nothing changes.
        const char* notification;
        const void* object;
    };
    // The second region case sets the same value again, so no notification is expected for it.
    const Case cases[] = {
        { "UserDefaultQuickDownload", "YES", KNVideoDownloadQuickCacheChangedNotification, nullptr },
        { "UserDefaultMaxDownload", "2", YCSettingsMaxDownloadChangedNotification, nullptr },
        { "UserDefaultCacheInWiFiOnly", "YES", platform::kReachabilityChangedNotification, monitor.get() },
        { "KN_KEY_REGION", "Germany", KNRegionServiceRegionDidChangeNofitiation, &YCApplication::shared() },
        { "KN_KEY_REGION", "Germany", nullptr, nullptr },
        { "UserDefaultsHistoryServiceEnabled", "NO", YCCoreDataHistoryEnableChangedNotification,
            static_cast<const YCCoreDataService*>(m_services.history.get()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        std::vector<const void*> posted;
        std::vector<platform::ObserverToken> tokens;
        // Every case observes all five notifications. A post other than the expected one fails the
        // test, and posted collects the objects of the expected one.
        for (const char* name : { KNVideoDownloadQuickCacheChangedNotification, YCSettingsMaxDownloadChangedNotification,
                 platform::kReachabilityChangedNotification, KNRegionServiceRegionDidChangeNofitiation, YCCoreDataHistoryEnableChangedNotification }) {
            // name is copied into each observer; c and posted are captured by reference, because
            // they are inspected after the command returns.
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(name, [&, name](const platform::Notification& n) {
                if (c.notification && n.name == c.notification)
                    posted.push_back(n.object);
                else
                    ADD_FAILURE() << "unexpected " << name;
            }));
        }
        const auto outcome = run({ "settings", "set", c.key, c.value });
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        if (c.notification) {
            // Exactly one post, carrying the owner as its object.
            EXPECT_EQ(posted, std::vector<const void*> { c.object });
        } else {
            EXPECT_TRUE(posted.empty());
        }
    }
    EXPECT_EQ(YCRegionService::sharedInstance().region(), "Germany");
    EXPECT_EQ(Preferences::integerForKey(keys::kMaxDownload), 2);
    EXPECT_TRUE(Preferences::boolForKey(keys::kCacheInWiFiOnly));
    // The region is reset, so later tests do not start out in Germany.
    YCRegionService::sharedInstance().setRegion(std::nullopt);
}

struct StartupCase {
    const char* name;
    // Whether start-up has made the services this process's commands reach.
    bool startupRan;
};

// Printed by name, so a failing case names itself.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

// Runs the history test twice: once with the delegate that SetUp installs, and once without any
// shared delegate.
class SettingsHistoryTest : public CacheCommandsTest, public ::testing::WithParamInterface<StartupCase> { };

TEST_P(SettingsHistoryTest, TurningTheHistoryOnAgainForgetsTheOldHistory)
{
    // Without a shared delegate, the commands run as if start-up had never made the application's
    // services.
    if (!GetParam().startupRan)
        YCAppDelegate::setSharedDelegate(nullptr);
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(1), "One", "A", "", 10 }).ok());
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(2), "Two", "A", "", 10 }).ok());

    // While the history is off, its entries are kept: both are still listed afterwards.
    ASSERT_EQ(run({ "settings", "set", "UserDefaultsHistoryServiceEnabled", "NO" }).status, 0);
    EXPECT_EQ(json({ "history", "list" })["videos"].size(), 2u);
    const auto on = run({ "settings", "set", "UserDefaultsHistoryServiceEnabled", "YES" });
    ASSERT_EQ(on.status, 0) << on.err;
    // Turning the history back on prints the key and its new value, and the listing is then empty
    // and enabled.
    EXPECT_EQ(on.out, "UserDefaultsHistoryServiceEnabled = YES\n");
    const auto listed = json({ "history", "list" });
    EXPECT_TRUE(listed["enabled"]);
    EXPECT_EQ(listed["videos"].size(), 0u);
}

// Each case's name becomes the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Startup, SettingsHistoryTest,
    ::testing::Values(StartupCase { "StartupRan", true }, StartupCase { "NoStartup", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheCommandsTest, FolderNamesThePreferencesCannotHoldAreRefused)
{
    ASSERT_EQ(run({ "folders", "create", "Travel" }).status, 0);
    // Travel becomes the destination, so a rename would have to be written to the preferences.
    ASSERT_EQ(run({ "settings", "set", "UserDefaultCacheDestination", "Travel" }).status, 0);
    // Three byte strings that the test expects every folder name check to refuse.
    for (const std::string& bad : { std::string("a\x01" "b"), std::string("\xEF\xBF\xBF"), std::string("caf\xE9") }) {
        for (const auto& arguments : { std::vector<std::string> { "folders", "create", bad }, std::vector<std::string> { "folders", "rename", "Travel", bad } }) {
            const auto refused = run(arguments);
            EXPECT_EQ(refused.status, 2) << arguments[1];
            EXPECT_NE(refused.err.find("a folder name cannot hold"), std::string::npos) << refused.err;
            // The refusal is a single line of stderr.
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
        }
        // The services refuse too, whoever asks.
        EXPECT_FALSE(m_services.folder->creatFolderNamed(bad));
        EXPECT_FALSE(m_services.folder->renameFolder(m_services.folder->folderNamed("Travel"), bad));
    }
    // After the defaults are reopened, the destination is still Travel and the preferences file
    // still reads as a property list.
    m_env.reopenDefaults();
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Travel");
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache", "Travel" }));
    auto stored = platform::PropertyList::readFile(platform::Directories::current().preferencesFile);
    EXPECT_TRUE(stored) << stored.error().localizedDescription();
}

// A video named twice on one line is acted on once.
TEST_F(CacheCommandsTest, AVideoNamedTwiceCountsOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string out;
    };
    // A link to id(1) with an extra parameter names the same video as the bare ID.
    const std::string link = "https://www.youtube.com/watch?v=" + id(1) + "&t=2";
    const std::vector<Case> cases {
        { "library delete", { "library", "delete", id(1), id(1) }, "Deleted 1 video\n" },
        { "rm", { "rm", id(1), link }, "Removed 1 download\n" },
        { "pause", { "pause", id(1), id(1), link }, "Paused 1 download\n" },
        { "resume", { "resume", link, id(1) }, "Queued 1 download; kinora download continues them\n" },
        { "folders move", { "folders", "move", id(1), link, "--to", "Music" }, "Moved 1 video to Music\n" },
    };
    ASSERT_EQ(run({ "folders", "create", "Music" }).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases (library delete, rm) may have removed id(1), so it is added back before
        // each run.
        if (!m_services.cache->videoOfID(id(1)))
            addVideo(id(1), 0);
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
    }
    // this-> is needed: inside its own initializer, the name json already refers to the variable
    // being declared.
    auto json = this->json({ "rm", id(1), id(1) });
    EXPECT_EQ(json["removed"], nlohmann::json::array({ id(1) }));
}

// Playlist names hold what the user typed, control characters too; the terminal gets them
// escaped. (Folder names cannot hold them: the destination folder's name is a preference.)
TEST_F(CacheCommandsTest, NamesAreWrittenEscaped)
{
    // red holds terminal escape sequences, and shown is how they are printed, with each escape
    // character written as \x1b.
    const std::string red = "\x1b[31mRed\x1b[0m";
    const std::string shown = "\\x1b[31mRed\\x1b[0m";
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
    };
    // The red playlist is created and then deleted by the same name, so only "Two\nlines" is left
    // for the listing.
    const Case cases[] = {
        { { "playlists", "create", red }, "Created playlist " + shown + "\n" },
        { { "playlists", "delete", red }, "Deleted playlist " + shown + "\n" },
        { { "playlists", "create", "Two\nlines" }, "Created playlist Two\\nlines\n" },
        { { "playlists", "list" }, "Two\\nlines  (0 videos)\n" },
        { { "playlists", "show", "Two\nlines" }, "The playlist \"Two\\nlines\" is empty\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, c.out);
    }
    // The names are kept as typed; JSON carries them as they are.
    EXPECT_EQ(json({ "playlists", "list" })["playlists"][0]["name"], "Two\nlines");
    auto missing = run({ "folders", "delete", red });
    // The error quotes the unknown folder name escaped, the same way as the playlist output does.
    EXPECT_EQ(missing.err, "kinora: no folder named \"" + shown + "\"\n");
}

// Counts are numbers under one name, durations a text beside their seconds.
TEST_F(CacheCommandsTest, JsonFields)
{
    addVideo(id(1), KNVideoState::Finished);
    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(2), "Two", "A", "", 125 }).ok());
    ASSERT_EQ(run({ "playlists", "create", "Mix" }).status, 0);
    ASSERT_EQ(run({ "playlists", "set", "Mix", id(1) }).status, 0);

    const auto folders = json({ "folders", "list" });
    EXPECT_EQ(folders["folders"][0]["videoCount"], 1);
    EXPECT_EQ(json({ "playlists", "list" })["playlists"][0]["videoCount"], 1);
    const auto library = json({ "library" })["videos"][0];
    EXPECT_EQ(library["durationSeconds"], 60);
    EXPECT_EQ(library["duration"], "01:00");
    const auto history = json({ "history", "list" })["videos"][0];
    EXPECT_EQ(history["durationSeconds"], 125);
    // The text duration is minutes and seconds: 125 seconds is 2 × 60 + 5, so "02:05".
    EXPECT_EQ(history["duration"], "02:05");
    // "history off" and "history clear" each report how many entries remain: one while off, none
    // once cleared.
    EXPECT_EQ(json({ "history", "off" })["videoCount"], 1);
    EXPECT_EQ(json({ "history", "clear" })["videoCount"], 0);
}

} // namespace
} // namespace kinora::testing
