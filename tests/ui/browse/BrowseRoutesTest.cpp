/*
 * Runs the command line's snapshot command against a simulated service for each route and device,
 * and checks that the printed view tree holds the expected lines and that a readable image file
 * was written. The suite starts one server in SetUpTestSuite and deletes it in TearDownTestSuite,
 * so every parameterized case uses the same base URL. A separate test starts its own server and
 * checks that an unknown category or genre route makes the command exit with a nonzero status.
 */
#include "app/YCAppDelegate.h"
#include "app/commands/KinoraCommandLine.h"
#include "platform/ui/Image.h"
#include "tests/ui/UiTestEnvironment.h"
#include "tools/kinora-sim/Server.h"
#include "ui/commands/UiCommands.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace kinora;

namespace {

struct RouteCase {
    std::string name;
    std::string route;
    std::string device;
    // Lines the visible tree must hold.
    std::vector<std::string> expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class BrowseRoutesTest : public ::testing::TestWithParam<RouteCase> {
protected:
    static void SetUpTestSuite()
    {
        // Created once for the whole suite; a failed start ends the setup through the fatal
        // assertion.
        s_server = new sim::Server(5);
        ASSERT_TRUE(s_server->start().ok());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // Declared inline so the static pointer needs no separate definition outside the class.
    static inline sim::Server* s_server = nullptr;
};

TEST_P(BrowseRoutesTest, TheSnapshotShowsTheScreenWithItsRows)
{
    const auto& c = GetParam();
    kinora::testing::UiTestEnvironment env;
    // Clears any shared delegate left by an earlier test before the command line builds its own
    // state.
    YCAppDelegate::setSharedDelegate(nullptr);
    const auto file = env.app.home() / "route.png";
    KinoraCommandLine commandLine;
    registerUiCommands(commandLine.registry());
    std::ostringstream out, err;
    // The tree goes to out because of --tree, and the image goes to route.png under the test home.
    const int status = commandLine.run({ "--home", env.app.home().string(), "--service", s_server->baseUrl(), "snapshot", "--device", c.device, c.route, "--tree",
                                           "--out", file.string() },
        out, err);
    ASSERT_EQ(status, 0) << err.str();
    // Each expected line is a substring search over the whole output, so the order of the lines
    // does not matter; a miss prints the line and the full tree.
    for (const auto& line : c.expected)
        EXPECT_NE(out.str().find(line), std::string::npos) << line << "\n" << out.str();
    // Only checks that the written file loads as an image, not what it shows.
    auto image = platform::ui::Image::imageWithContentsOfFile(file);
    ASSERT_TRUE(image.ok());
}

// The name lambda makes each case's name the test suffix, such as FeaturedPhone; expected lines
// that end in an open quote only ask for a title label with some text after it.
INSTANTIATE_TEST_SUITE_P(Routes, BrowseRoutesTest,
    ::testing::Values(RouteCase { "FeaturedPhone", "featured", "phone", { "YZTableView #ListTable", "YCVideoTableViewCell", "Label #VideoTitle \"" } },
        RouteCase { "FeaturedTablet", "featured", "tablet", { "TableView #FeaturedSelection", "\"Top Rated\"", "YZCollectionView #ListGrid", "YCVideoCollectionViewCell" } },
        RouteCase { "CategoriesPhone", "categories", "phone", { "TableView #CategoryTable", "\"Comedy\"" } },
        RouteCase { "CategoriesTablet", "categories", "tablet", { "TableView #CategoryTable", "\"Music\"" } },
        RouteCase { "CategoryPhone", "category:Comedy", "phone", { "SegmentedControl #CategoryFeedControl", "YCVideoTableViewCell", "Label #VideoTitle \"" } },
        RouteCase { "CategoryTablet", "category:Comedy", "tablet", { "YZCollectionView #ListGrid", "Label #VideoTitle \"" } },
        RouteCase { "MoviesPhone", "movies", "phone", { "TableView #GenreTable", "\"Action & Adventure\"" } },
        RouteCase { "MoviesTablet", "movies", "tablet", { "TableView #GenreTable", "\"Animation\"" } },
        RouteCase { "GenrePhone", "movies:action", "phone", { "CollectionView #MovieGrid", "YMMovieCell", "Label #MovieTitle \"" } },
        RouteCase { "GenreTablet", "movies:action", "tablet", { "CollectionView #MovieGrid", "Label #MovieTitle \"" } },
        RouteCase { "EmptyFeed", "feed:/feeds/api/standardfeeds/standin_empty", "phone", { "Label #ListInfoLabel \"No Results\"" } }),
    [](const auto& info) { return info.param.name; });

TEST(BrowseRoutesUsageTest, AnUnknownCategoryOrGenreOpensNothing)
{
    kinora::testing::UiTestEnvironment env;
    YCAppDelegate::setSharedDelegate(nullptr);
    sim::Server server(5);
    ASSERT_TRUE(server.start().ok());
    // Each route gets a fresh command line with no --device, and no --out.
    for (const std::string route : { "category:NoSuchCategory", "movies:no-such-genre" }) {
        KinoraCommandLine commandLine;
        registerUiCommands(commandLine.registry());
        std::ostringstream out, err;
        const int status = commandLine.run({ "--home", env.app.home().string(), "--service", server.baseUrl(), "snapshot", route, "--tree" }, out, err);
        EXPECT_NE(status, 0) << route << ": " << out.str();
    }
}

} // namespace
