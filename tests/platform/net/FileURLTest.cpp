#include "platform/net/FileURL.h"

#include <gtest/gtest.h>

namespace platform::net::testing {
namespace {

// Paths whose characters mean something in a URL: each must give a URL that names the
// same path again, with nothing of it taken for a fragment, a query or an escape.
struct PathCase {
    const char* name;
    const char* path;
    const char* url;
};

// Printed by name, so a failing case names itself.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class FileURLRoundTrip : public ::testing::TestWithParam<PathCase> { };

TEST_P(FileURLRoundTrip, TheURLNamesThePathAgain)
{
    const auto& c = GetParam();
    const std::string url = fileURLOfPath(c.path);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(pathOfFileURL(url), std::filesystem::path(c.path));
}

INSTANTIATE_TEST_SUITE_P(Paths, FileURLRoundTrip,
    ::testing::Values(
        PathCase { "Plain", "/home/ann/Documents/videos/abcdefghijk.mp4", "file:///home/ann/Documents/videos/abcdefghijk.mp4" },
        PathCase { "Space", "/home/ann b/x.mp4", "file:///home/ann%20b/x.mp4" },
        PathCase { "Hash", "/home/#1/x.mp4", "file:///home/%231/x.mp4" },
        PathCase { "Percent", "/home/100%/x%41.mp4", "file:///home/100%25/x%2541.mp4" },
        PathCase { "QuestionMark", "/home/why?/x.mp4", "file:///home/why%3f/x.mp4" },
        PathCase { "NonAscii", "/home/J\xc3\xbcrgen/x.mp4", "file:///home/J%c3%bcrgen/x.mp4" },
        PathCase { "Semicolon", "/home/a;b=c/x.mp4", "file:///home/a%3bb%3dc/x.mp4" }),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(FileURLParsing, OnlyLocalFileURLsNamePaths)
{
    struct Case {
        const char* url;
        std::optional<std::filesystem::path> path;
    };
    const Case cases[] = {
        { "file:///tmp/a%20b.mp4", "/tmp/a b.mp4" },
        { "file://localhost/tmp/a.mp4", "/tmp/a.mp4" },
        { "file:///tmp/a.mp4#t=10", "/tmp/a.mp4" },
        { "FILE:///tmp/a.mp4", "/tmp/a.mp4" },
        { "file://example.com/tmp/a.mp4", std::nullopt },
        { "http://127.0.0.1/tmp/a.mp4", std::nullopt },
        { "file:///tmp/a%00b.mp4", std::nullopt },
        { "file:///tmp/a%0ab.mp4", std::nullopt },
        { "/tmp/a.mp4", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathOfFileURL(c.url), c.path) << c.url;
}

} // namespace
} // namespace platform::net::testing
