/*
 * Checks the catalogue's web-only videos. The info resolver refuses each one, yet its feed entry
 * carries a set duration and its watch page offers an advertisement clip before the main media.
 * Each parameter Case names the video, the expected entry seconds, whose stream the page's last
 * source plays, and whether a refused source sits between the two. sources scrapes the page's src
 * attributes so each address can be fetched and its bytes compared with the server's own
 * streamBytes. A separate test confirms that no listing, search or suggestion names these videos.
 */
#include "tests/tools/kinora-sim/SimTestSupport.h"
#include "tools/kinora-sim/WebOnlyVideos.h"

#include <ostream>

using namespace sim;
using namespace sim::testing;

namespace {

struct Case {
    const char* name;
    const char* videoId;
    // The expected seconds attribute of the entry's duration element.
    int entrySeconds;
    const char* mediaOf; // whose stream the page offers after the advertisement
    // When true the page offers three sources, and the middle one answers 403.
    bool refusedSourceFirst;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// Every address in src attributes of the page, in page order, with "&amp;" decoded.
std::vector<std::string> sources(const std::string& page)
{
    std::vector<std::string> found;
    // Each pass resumes after the previous match, and at += 5 skips past src=' itself. If a
    // closing quote is missing, find returns npos and substr takes the rest of the page.
    for (auto at = page.find("src='"); at != std::string::npos; at = page.find("src='", at)) {
        at += 5;
        auto url = page.substr(at, page.find('\'', at) - at);
        // Replacement repeats until no &amp; remains; for example a=1&amp;b=2 becomes a=1&b=2.
        for (std::size_t amp; (amp = url.find("&amp;")) != std::string::npos;)
            url.replace(amp, 5, "&");
        found.push_back(url);
    }
    return found;
}

class WebOnlyVideosTest : public SimTest, public ::testing::WithParamInterface<Case> { };

TEST_P(WebOnlyVideosTest, ResolverRefusesAndTheWatchPageOffersTheAdvertisementFirst)
{
    const auto& param = GetParam();
    auto http = client();
    // rfind at position 0 tests that the answer begins with status=fail&.
    EXPECT_EQ(http.Get(std::string("/get_video_info?video_id=") + param.videoId)->body.rfind("status=fail&", 0), 0u);
    const AtomDocument entry(http.Get(std::string("/feeds/api/videos/") + param.videoId)->body);
    ASSERT_TRUE(entry.valid());
    EXPECT_EQ(entry.value("/a:entry/media:group/yt:duration/@seconds"), std::to_string(param.entrySeconds));

    const auto page = http.Get(std::string("/watch?v=") + param.videoId + "&autoplay=1");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const auto offered = sources(page->body);
    // Three sources (advertisement, refused source, media) or two (advertisement, media).
    ASSERT_EQ(offered.size(), param.refusedSourceFirst ? 3u : 2u);
    // Addresses relative to the page, as a page writes them.
    EXPECT_EQ(offered.front(), local(server().streamUrl(WebOnlyVideos::kAdvert, 18)));
    EXPECT_EQ(offered.back(), local(server().streamUrl(param.mediaOf, 18)));
    // The advertisement player element must come before the main player in the markup.
    EXPECT_LT(page->body.find("<video id='ad'"), page->body.find("<video id='movie_player'"));
    if (param.refusedSourceFirst) {
        EXPECT_EQ(http.Get(offered[1])->status, 403);
    }
    // Real clips: the bytes served are the clip's.
    for (const auto& [url, id] : { std::pair { offered.front(), WebOnlyVideos::kAdvert }, std::pair { offered.back(), param.mediaOf } }) {
        const auto head = http.Get(url, { { "Range", "bytes=0-63" } });
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 206) << id;
        EXPECT_EQ(head->body, server().streamBytes(id, 18, 0, 64)) << id;
        EXPECT_NE(head->body.find("ftyp"), std::string::npos) << id;
    }
}

// WrongDuration, WithinTolerance and BeyondTolerance all play kSourceChildren's media and differ
// only in entry duration. Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Videos, WebOnlyVideosTest,
    ::testing::Values(Case { "SourceChildren", WebOnlyVideos::kSourceChildren, 95, WebOnlyVideos::kSourceChildren, true },
        Case { "SrcAttribute", WebOnlyVideos::kSrcAttribute, 75, WebOnlyVideos::kSrcAttribute, false },
        Case { "WrongDuration", WebOnlyVideos::kWrongDuration, 150, WebOnlyVideos::kSourceChildren, false },
        Case { "WithinTolerance", WebOnlyVideos::kWithinTolerance, 100, WebOnlyVideos::kSourceChildren, false },
        Case { "BeyondTolerance", WebOnlyVideos::kBeyondTolerance, 102, WebOnlyVideos::kSourceChildren, false }),
    [](const auto& info) { return std::string(info.param.name); });

class WebOnlyVideosListingTest : public SimTest { };

TEST_F(WebOnlyVideosListingTest, NoListOrSearchNamesThem)
{
    // No catalogue listing includes a web-only video, yet the advertisement is still found by id
    // through video().
    server().withCatalogue([](const Catalogue& catalogue) {
        for (const auto& video : catalogue.videos())
            EXPECT_FALSE(WebOnlyVideos::contains(video.id)) << video.id;
        EXPECT_NE(catalogue.video(WebOnlyVideos::kAdvert), nullptr);
    });
    auto http = client();
    // Two searches, the most recent feed and a suggestion query. None of their bodies may contain
    // the advertisement's id or two of the web-only ids.
    for (const auto* path : { "/feeds/api/videos?q=watch+page&max-results=50", "/feeds/api/videos?q=Advertisement&max-results=50",
             "/feeds/api/standardfeeds/most_recent?max-results=50", "/complete/search?client=youtube&ds=yt&q=only" }) {
        const auto answer = http.Get(path);
        ASSERT_TRUE(answer) << path;
        for (const auto* id : { WebOnlyVideos::kAdvert, WebOnlyVideos::kSourceChildren, WebOnlyVideos::kWrongDuration })
            EXPECT_EQ(answer->body.find(id), std::string::npos) << path << " names " << id;
    }
}

} // namespace
