#include "app/KNAppDelegate.h"
#include "app/PreferenceKeys.h"
#include "app/Preferences.h"
#include "app/commands/KinoraCommandLine.h"
#include "cache/KNPBVideo.h"
#include "tests/cache/StoreTestSupport.h"

#include <sstream>

using namespace platform;

namespace kinora::testing {
namespace {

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
        m_delegate = std::make_shared<KNAppDelegate>();
        m_delegate->setCoreDataServices(m_services.stack, m_services.cache, m_services.history, m_services.folder, m_services.playlist);
        YCAppDelegate::setSharedDelegate(m_delegate);
    }
    void TearDown() override
    {
        YCAppDelegate::setSharedDelegate(nullptr);
        StoreTest::TearDown();
    }

    Outcome run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), { "--home", m_env.home().string() });
        KinoraCommandLine commandLine;
        std::ostringstream out, err;
        const int status = commandLine.run(arguments, out, err);
        return { status, out.str(), err.str() };
    }

    nlohmann::json json(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "--json");
        const auto outcome = run(std::move(arguments));
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return nlohmann::json::parse(outcome.out);
    }

    std::shared_ptr<KNAppDelegate> m_delegate;
};

TEST_F(CacheCommandsTest, LibraryListsStateFolderQualityAndSize)
{
    auto finished = addVideo(id(1), KNVideoState::Finished);
    finished->setSize(1234567);
    addVideo(id(2), KNVideoState::Paused);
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
    EXPECT_NE(text.out.find(id(1) + "  finished"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1234567  Title " + id(1)), std::string::npos) << text.out;
}

// An empty list says so in one line; its JSON is an empty list.
TEST_F(CacheCommandsTest, EmptyListsSaySo)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* line;
        const char* jsonKey;
    };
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
        EXPECT_TRUE(text.out.ends_with(c.line)) << c.arguments[0] << ": " << text.out;
        const auto document = json(c.arguments);
        EXPECT_TRUE(document[c.jsonKey].is_array() && document[c.jsonKey].empty()) << c.arguments[0] << ": " << document.dump();
    }
    ASSERT_EQ(run({ "playlists", "delete", "Mix" }).status, 0);
    EXPECT_EQ(run({ "playlists", "list" }).out, "No playlists\n");
    EXPECT_TRUE(json({ "playlists", "list" })["playlists"].empty());
}

TEST_F(CacheCommandsTest, ExitStatusesAndRefusals)
{
    addVideo(id(1), KNVideoState::Finished);
    addVideo(id(2), KNVideoState::Finished);
    m_player->playing = { id(2) };
    ASSERT_EQ(run({ "folders", "create", "Music" }).status, 0);
    ASSERT_EQ(run({ "playlists", "create", "Mix" }).status, 0);

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    const std::vector<Case> cases {
        { { "folders" }, 2, "needs a subcommand" },
        { { "folders", "create" }, 2, "NAME" },
        { { "folders", "create", "Music" }, 1, "kinora: Folder Exists: A folder with this name already exists. Please choose another name." },
        { { "folders", "create", "" }, 1, "Please enter a name." },
        { { "folders", "rename", "Cache", "Other" }, 1, "kinora: Rename: The default folder cannot be renamed." },
        { { "folders", "rename", "Music", "Cache" }, 1, "Folder Exists" },
        { { "folders", "rename", "Nowhere", "X" }, 1, "no folder named \"Nowhere\"" },
        { { "folders", "delete", "Cache" }, 1, "kinora: Cannot Delete Folder: The default folder “Cache” cannot be deleted." },
        { { "folders", "move", id(1) }, 2, "--to" },
        { { "folders", "move", "../../etc", "--to", "Music" }, 2, "is not a video ID" },
        { { "folders", "move", id(9), "--to", "Music" }, 1, "no video " + id(9) },
        { { "folders", "move", id(1), "--to", "Nowhere" }, 1, "no folder named" },
        { { "folders", "order", id(1), "7" }, 2, "outside 0 to 1" },
        { { "folders", "order", id(1), "x" }, 2, "POSITION" },
        { { "library", "delete", id(1), id(2) }, 1, "kinora: Video Is Playing: This video is playing in the player. Stop playback before deleting it." },
        { { "playlists", "create", "Mix" }, 1, "kinora: Name Not Available: Please enter a name that no other playlist uses." },
        { { "playlists", "show", "Nothing" }, 1, "no playlist named" },
        { { "playlists", "move", "Mix", id(1), "0" }, 1, "is not in the playlist" },
        { { "history", "forget", id(5) }, 1, "no video " + id(5) + " in the history" },
        { { "history", "forget", "x" }, 2, "is not a video ID" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const auto outcome = run(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << outcome.err;
    }
    // Nothing was changed by the refusals.
    EXPECT_EQ(m_services.cache->videoCount(), 2u);
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache", "Music" }));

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
    ASSERT_EQ(run({ "settings", "set", "UserDefaultCacheDestination", "Music" }).status, 0);
    ASSERT_EQ(run({ "folders", "rename", "Music", "Songs" }).status, 0);
    EXPECT_EQ(Preferences::stringForKey(keys::kCacheDestination), "Songs");
    EXPECT_EQ(run({ "folders", "list" }).out, "  Cache  (3 videos)\n* Songs  (0 videos)\n");

    auto moved = json({ "folders", "move", id(2), id(0), "--to", "Songs" });
    ASSERT_EQ(moved["videos"].size(), 2u);
    EXPECT_EQ(moved["videos"][0]["videoID"], id(2));
    EXPECT_EQ(moved["videos"][1]["folderOrder"], 1);
    EXPECT_EQ(m_services.cache->videoOfID(id(1))->folderOrder(), 0) << "the source folder closes its gaps";

    auto ordered = json({ "folders", "order", id(0), "0" });
    EXPECT_EQ(ordered["videos"][0]["videoID"], id(0));
    EXPECT_EQ(ordered["videos"][1]["videoID"], id(2));

    EXPECT_EQ(run({ "folders", "delete", "Songs" }).status, 0);
    EXPECT_EQ(m_services.cache->videoCount(), 1u);
    EXPECT_EQ(m_services.folder->folderNameList(), (std::vector<std::string> { "Cache" }));
}

TEST_F(CacheCommandsTest, PlaylistCommands)
{
    for (int n = 0; n < 3; ++n)
        addVideo(id(n), KNVideoState::Finished);
    ASSERT_EQ(run({ "playlists", "create", "Mix" }).status, 0);
    auto set = json({ "playlists", "set", "Mix", id(2), id(0), id(1) });
    ASSERT_EQ(set["videos"].size(), 3u);
    EXPECT_EQ(set["videos"][0]["videoID"], id(2));

    EXPECT_EQ(run({ "playlists", "move", "Mix", id(1), "0" }).out, "0  " + id(1) + "  Title " + id(1) + "\n1  " + id(2) + "  Title " + id(2) + "\n2  " + id(0)
            + "  Title " + id(0) + "\n");
    EXPECT_EQ(run({ "playlists", "move", "Mix", id(1), "3" }).status, 2);
    EXPECT_EQ(run({ "playlists", "list" }).out, "Mix  (3 videos)\n");

    // A video deleted from the library leaves the playlist numbered without gaps.
    ASSERT_EQ(run({ "library", "delete", id(2) }).status, 0);
    const auto shown = json({ "playlists", "show", "Mix" });
    ASSERT_EQ(shown["videos"].size(), 2u);
    EXPECT_EQ(shown["videos"][1]["order"], 1);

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
    EXPECT_EQ(listed["videos"][0]["videoID"], id(2));

    EXPECT_EQ(run({ "history", "forget", id(2) }).status, 0);
    EXPECT_EQ(run({ "history", "off" }).out, "History is off\n");
    EXPECT_EQ(json({ "history", "list" })["videos"].size(), 1u);
    EXPECT_EQ(run({ "history", "on" }).status, 0);
    EXPECT_EQ(json({ "history", "list" })["videos"].size(), 0u);

    ASSERT_TRUE(m_services.history->insertVideoOfGDataVideo({ id(3), "Three", "A", "", 10 }).ok());
    EXPECT_EQ(run({ "history", "clear" }).status, 0);
    EXPECT_EQ(m_services.history->count(), 0u);
}

} // namespace
} // namespace kinora::testing
