/*
 * Table-driven tests for findPageMedia, which scans page markup for video elements and returns,
 * for each one in document order, the absolute addresses a player could open. Every case is read
 * against the same page address, and the result is flattened to lists of candidate strings for
 * comparison. The cases cover address resolution (relative, path-relative, through a base element,
 * with entities and surrounding white space) and the precedence of src over source children. They
 * also cover which schemes and elements are dropped and how broken or empty input is handled.
 */
#include "platform/web/PageMedia.h"

#include <gtest/gtest.h>

#include <ostream>

using platform::web::findPageMedia;

namespace {

// This is the base for resolution unless a base element overrides it, and its own query string
// never appears in a resolved address.
constexpr const char* kPage = "http://127.0.0.1:9/watch?v=abc&autoplay=1";

struct Case {
    const char* name;
    std::string html;
    // Each video element gets one inner list, with its addresses in the order the element offers
    // them.
    std::vector<std::vector<std::string>> expected; // each element's addresses
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class PageMediaTest : public ::testing::TestWithParam<Case> { };

TEST_P(PageMediaTest, FindsTheAddressesAPlayerWouldOpen)
{
    std::vector<std::vector<std::string>> found;
    for (const auto& element : findPageMedia(GetParam().html, kPage))
        found.push_back(element.candidates);
    EXPECT_EQ(found, GetParam().expected);
}

// A non-blank src is the only candidate and hides any source children, while a src of white space
// counts as absent. Refused schemes are removed address by address, so an element stays if any
// address survives, and an element left with none is dropped. Content inside template and noscript
// is ignored. With unclosed markup only the first video is found.
const Case kCases[] = {
    { "RelativeSrcResolvedAgainstThePage", "<video src='/videoplayback?id=a&amp;itag=18'></video>",
        { { "http://127.0.0.1:9/videoplayback?id=a&itag=18" } } },
    { "PathRelativeSrc", "<video src='clip.mp4'></video>", { { "http://127.0.0.1:9/clip.mp4" } } },
    { "DocumentOrderAcrossNesting",
        "<div><p><video src='/one'></video></p></div><video src='/two'></video><section><div><video src='/three'></video></div></section>",
        { { "http://127.0.0.1:9/one" }, { "http://127.0.0.1:9/two" }, { "http://127.0.0.1:9/three" } } },
    { "SourceChildrenInOrder", "<video><source src='/a.webm' type='video/webm'><source src='/a.mp4'></video>",
        { { "http://127.0.0.1:9/a.webm", "http://127.0.0.1:9/a.mp4" } } },
    { "SrcAttributeWinsOverSources", "<video src='/main'><source src='/other'></video>", { { "http://127.0.0.1:9/main" } } },
    { "EmptySrcFallsBackToSources", "<video src='  '><source src='/other'></video>", { { "http://127.0.0.1:9/other" } } },
    { "BaseElementChangesTheBase", "<head><base href='http://127.0.0.1:10/media/'></head><video src='x.mp4'></video>",
        { { "http://127.0.0.1:10/media/x.mp4" } } },
    { "AbsoluteAddressKept", "<video src='https://127.0.0.1:11/v?id=1'></video>", { { "https://127.0.0.1:11/v?id=1" } } },
    { "WhiteSpaceAroundTheAddressIgnored", "<video src='\n  /spaced  \t'></video>", { { "http://127.0.0.1:9/spaced" } } },
    { "UpperCaseMarkup", "<VIDEO SRC='/loud'></VIDEO>", { { "http://127.0.0.1:9/loud" } } },
    { "LocalFilesAndScriptsRefused",
        "<video src='file:///etc/passwd'></video><video><source src='javascript:alert(1)'><source src='data:video/mp4;base64,AAAA'><source src='/ok'></video>",
        { { "http://127.0.0.1:9/ok" } } },
    { "ElementWithoutAddressDropped", "<video></video><video><source></video><video src='/last'></video>", { { "http://127.0.0.1:9/last" } } },
    { "AudioAndImagesAreNotVideo", "<audio src='/song.mp3'></audio><img src='/p.jpg'><video src='/v'></video>", { { "http://127.0.0.1:9/v" } } },
    { "TemplateAndNoscriptContentNotPlayed", "<template><video src='/t'></video></template><noscript><video src='/n'></video></noscript><video src='/real'></video>",
        { { "http://127.0.0.1:9/real" } } },
    { "UnclosedMarkupStillRead", "<div><video src='/a'><p>text<video src='/b'>", { { "http://127.0.0.1:9/a" } } },
    { "NoMarkup", "", {} },
    { "PlainText", "no media here", {} },
};

// The case name also serves as the test name, so each one must be unique and a valid gtest
// identifier.
INSTANTIATE_TEST_SUITE_P(Pages, PageMediaTest, ::testing::ValuesIn(kCases), [](const auto& info) { return std::string(info.param.name); });

} // namespace
