/*
 * Drives an open library screen while a separate kinora process, started on the same home
 * directory, changes the store, and checks that the screen catches up. runElsewhere starts the
 * other program with a command line and requires exit status 0. waitFor then turns the main loop
 * until a check over the visible rows and title holds, or twenty seconds pass. The parameterised
 * folder test seeds a "Trips" folder with two videos and swaps the ID1/ID2 placeholders for real
 * IDs before running each command. The second test does the same for the folder list and then a
 * playlist. Each test must open, seed and show before running the other process and only then
 * wait.
 */
#include "tests/cache/KinoraProcess.h"
#include "tests/ui/library/LibraryTestSupport.h"

#include "cache/KNPBVideo.h"
#include "ui/library/YCCacheCellProtocol.h"
#include "ui/library/YCCacheListViewController.h"
#include "ui/library/YCFolderCellProtocol.h"
#include "ui/library/YCFoldersViewController.h"
#include "ui/library/YCLPVideoCell.h"
#include "ui/library/YCLPVideosViewController.h"

namespace kinora::testing {
namespace {

using namespace platform::ui;

// An open screen and the kinora program in another process on the same store, as a
// user at a second terminal runs it. The screen hears of the change only through the
// store's file: the watch the store keeps on it brings the other process's commit in.
class ChangesFromAnotherProcessTest : public LibraryTest {
public:
    void runElsewhere(std::vector<std::string> arguments)
    {
        // The other process is given this app's home, which is what puts both processes on the
        // same store.
        KinoraProcess other(env->app.home(), "http://127.0.0.1:9", std::move(arguments));
        const int status = other.exitStatus();
        // A non-zero status fails with the other process's error output attached; as with any
        // ASSERT in a helper, only this function returns, not the calling test.
        ASSERT_EQ(status, 0) << other.err();
    }
    // Runs the main loop until the screen shows what is expected (a limit fails instead
    // of hanging).
    bool waitFor(const std::function<bool()>& shown)
    {
        // Each turn settles the driver before asking shown(), so the check reads the screen as the
        // driver last brought it up to date.
        const bool ok = env->app.mainLoop().runUntil([&] {
            driver().settle();
            return shown();
        },
            std::chrono::seconds(20));
        // Animations are finished after the wait and shown() is asked once more, so a state that
        // held mid-animation but not at rest still fails.
        driver().finishAnimations();
        return ok && shown();
    }
};

// One row of the command table: the other process's arguments, and the title and rows the Trips
// screen must show once it has run.
struct ElsewhereCase {
    std::string name;
    std::vector<std::string> command; // "ID1" and "ID2" stand for the videos' IDs
    std::string expectedTitle;
    std::vector<std::string> expectedRows; // each row's title, then " paused" when it says so
};

// Lets gtest name a failing case by its name field alone instead of dumping the struct's bytes.
void PrintTo(const ElsewhereCase& c, std::ostream* out) { *out << c.name; }

class FolderFromAnotherProcessTest : public ChangesFromAnotherProcessTest, public ::testing::WithParamInterface<ElsewhereCase> { };

TEST_P(FolderFromAnotherProcessTest, TheOpenFolderShowsTheChange)
{
    const auto& c = GetParam();
    open();
    services().folder->creatFolderNamed("Work");
    // The last argument files both videos under "Trips", which the screen then looks up by name;
    // "Work" above exists only as a move target.
    addVideo(1, KNVideoState::Finished, {}, "Author", "Trips");
    addVideo(2, KNVideoState::Downloading, {}, "Author", "Trips");
    auto screen = std::make_shared<YCCacheListViewController>();
    screen->setFolder(services().folder->folderNamed("Trips"));
    show(screen);
    // A row reads as its title, plus " paused" only when the progress label is visible and says
    // the localized "Paused"; after the pause command video 2 reads "Title 2 paused".
    auto shownRows = [&] {
        return rowTexts(*screen->listView(), [](View& cell) {
            auto& parts = dynamic_cast<YCCacheCellProtocol&>(cell);
            const bool paused = !parts.progressLabel()->hidden() && parts.progressLabel()->text() == localized("Paused");
            return parts.titleLabel()->text() + (paused ? " paused" : "");
        });
    };
    ASSERT_EQ(shownRows(), (std::vector<std::string> { "Title 1", "Title 2" }));

    // GetParam is const, so the command is copied before rewriting; { "library", "delete", "--",
    // "ID1" } becomes the same command with id(1) in place of ID1.
    auto command = c.command;
    for (auto& argument : command) {
        if (argument == "ID1")
            argument = id(1);
        else if (argument == "ID2")
            argument = id(2);
    }
    runElsewhere(command);
    EXPECT_TRUE(waitFor([&] { return shownRows() == c.expectedRows && screen->title() == c.expectedTitle; }))
        << "title " << screen->title() << ", " << shownRows().size() << " rows";
}

// Each case's name becomes the test's suffix, for example
// TheOpenFolderShowsTheChange/VideoDeleted.
INSTANTIATE_TEST_SUITE_P(Commands, FolderFromAnotherProcessTest,
    ::testing::Values(ElsewhereCase { "FolderRenamed", { "folders", "rename", "Trips", "Journeys" }, "Journeys", { "Title 1", "Title 2" } },
        ElsewhereCase { "VideoDeleted", { "library", "delete", "--", "ID1" }, "Trips", { "Title 2" } },
        ElsewhereCase { "VideoMovedAway", { "folders", "move", "ID1", "--to", "Work" }, "Trips", { "Title 2" } },
        ElsewhereCase { "VideoReordered", { "folders", "order", "ID2", "0" }, "Trips", { "Title 2", "Title 1" } },
        ElsewhereCase { "DownloadPaused", { "pause", "--", "ID2" }, "Trips", { "Title 1", "Title 2 paused" } }),
    [](const auto& info) { return info.param.name; });

TEST_F(ChangesFromAnotherProcessTest, TheFolderListAndAPlaylistFollowTheOtherProcess)
{
    open();
    addVideo(1);
    addVideo(2);
    // The playlist is made in this process and starts empty; only the other process fills it.
    auto playlist = services().playlist->createPlaylistWithName("Mix");
    auto folders = std::make_shared<YCFoldersViewController>();
    show(folders);
    auto names = [&] {
        return rowTexts(*folders->listView(), [](View& cell) { return dynamic_cast<YCFolderCellProtocol&>(cell).nameLabel()->text(); });
    };
    runElsewhere({ "folders", "create", "Summer" });
    // The new folder lists after the default "Cache" folder.
    EXPECT_TRUE(waitFor([&] { return names() == std::vector<std::string> { "Cache", "Summer" }; }));

    auto screen = std::make_shared<YCLPVideosViewController>();
    screen->setPlaylist(playlist);
    show(screen);
    auto rows = [&] {
        return rowTexts(*screen->tableView(), [](View& cell) {
            auto& video = dynamic_cast<YCLPVideoCell&>(cell);
            return video.noLabel()->text() + " " + video.titleLabel()->text();
        });
    };
    ASSERT_TRUE(rows().empty());
    runElsewhere({ "playlists", "set", "Mix", id(2), id(1) });
    // Rows are numbered in the order given to "playlists set", so id(2) first gives "1 Title 2".
    EXPECT_TRUE(waitFor([&] { return rows() == std::vector<std::string> { "1 Title 2", "2 Title 1" }; }));
    EXPECT_FALSE(driver().isOnScreen(screen->noVideosLabel()));
}

} // namespace
} // namespace kinora::testing
