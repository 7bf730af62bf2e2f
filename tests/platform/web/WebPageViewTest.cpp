/*
 * Exercises the page view that lays out and draws filtered markup, the markup filter itself, and
 * the WebView that drives navigation. Helpers build hostile inputs (repeated), measure the
 * filter's output (deepestNesting, occurrences) and supply pictures (solidImage,
 * TableImageLoader). LinkRecorder is a delegate that records each navigation request with its type
 * and counts starts, finishes and failures. WebPageViewTest gives each test a phone-idiom screen,
 * a test driver on the environment's clock, and helpers that show markup in a 320 by 480 view and
 * render the window to an image. WebViewLinkTest adds a local server and a page of stacked links,
 * so a tap can be aimed at a link by its index.
 */
#include "platform/ui/Renderer.h"
#include "platform/ui/TestDriver.h"
#include "platform/web/WebDocumentContainer.h"
#include "platform/web/WebMarkupFilter.h"
#include "platform/web/WebPageView.h"
#include "platform/web/WebView.h"
#include "tests/support/AppEnvironment.h"
#include "tools/kinora-sim/Server.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace platform::ui;
using platform::web::WebMarkupFilter;
using platform::web::WebPageView;
using platform::web::WebView;
using platform::web::WebViewNavigationType;

namespace {

// Reserving up front keeps the cases built from a hundred thousand copies from reallocating over
// and over.
std::string repeated(const std::string& piece, int count)
{
    std::string text;
    text.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The deepest nesting of start and end tags in markup written by the filter.
int deepestNesting(const std::string& markup)
{
    // Void elements never get an end tag, so opening one must not raise the depth.
    static const std::vector<std::string> empty { "br", "img", "hr", "meta", "link", "col", "wbr", "area", "base", "input" };
    int depth = 0;
    int deepest = 0;
    // Each '<' is handled in turn. Comments and doctypes are skipped, an end tag lowers the depth,
    // and a start tag raises it unless its name is in the void list. Example:
    // <div><br><p></p></div> gives depths 1, 1, 2, 1, 0, so 2 is returned. Names are compared
    // case-sensitively, so an upper-case BR would count as a level.
    for (std::size_t i = markup.find('<'); i != std::string::npos; i = markup.find('<', i + 1)) {
        if (markup.compare(i, 2, "<!") == 0)
            continue;
        if (markup.compare(i, 2, "</") == 0) {
            --depth;
            continue;
        }
        std::size_t end = i + 1;
        // The tag name ends at the first byte that is not alphanumeric, such as a space, a slash
        // or '>'.
        while (end < markup.size() && std::isalnum(static_cast<unsigned char>(markup[end])))
            ++end;
        if (std::find(empty.begin(), empty.end(), markup.substr(i + 1, end - i - 1)) == empty.end())
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

int occurrences(const std::string& text, const std::string& piece)
{
    int count = 0;
    // Searching again from at + 1 counts overlapping matches, so "aa" in "aaa" counts twice.
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A solid picture, as a loader would deliver it.
Image::Pointer solidImage(int width, int height, Color color)
{
    // An ARGB32 surface of the given size is handed to an Image at scale 1, so one pixel stands
    // for one point.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_paint(cr);
    // Destroying the drawing context leaves the painted surface alive for the Image.
    cairo_destroy(cr);
    return std::make_shared<Image>(surface, 1.0);
}

// Answers from a table of addresses; others are never answered, as a failed download is not.
class TableImageLoader final : public platform::web::WebImageLoader {
public:
    // Every request is logged, even for addresses not in the table. A picture that is found is
    // posted to the main run loop, so it arrives only when a test runs the loop.
    void loadImage(const std::string& url, Completion completion) override
    {
        asked.push_back(url);
        if (auto it = pictures.find(url); it != pictures.end())
            platform::RunLoop::performOnMain([completion, picture = it->second] { completion(picture); });
    }
    std::map<std::string, Image::Pointer> pictures;
    std::vector<std::string> asked;
};

class LinkRecorder final : public platform::web::WebViewDelegate {
public:
    bool shouldStartLoadWithRequest(WebView&, const platform::net::HttpRequest& request, WebViewNavigationType type) override
    {
        asked.push_back({ request.url, type });
        return allow;
    }
    void webViewDidStartLoad(WebView&) override { ++started; }
    void webViewDidFinishLoad(WebView&) override { ++finished; }
    void didFailLoadWithError(WebView&, const platform::Error& error) override { failures.push_back(error.localizedDescription()); }

    bool allow { true };
    std::vector<std::pair<std::string, WebViewNavigationType>> asked;
    std::vector<std::string> failures;
    int started { 0 };
    int finished { 0 };
};

class WebPageViewTest : public ::testing::Test {
protected:
    // The phone idiom is set before any view is made, so every view in the test is built for that
    // screen.
    WebPageViewTest() { Screen::configure(UserInterfaceIdiom::Phone); }

    // A page view filling a 320-point window.
    std::shared_ptr<WebPageView> showPage(const std::string& markup, const std::string& base = "http://127.0.0.1:1/page")
    {
        // The view is added to the window before its content is set and laid out afterwards, so
        // its height and drawing reflect the 320-point width.
        auto page = std::make_shared<WebPageView>(Rect { 0, 0, 320, 480 });
        driver.window().addSubview(page);
        page->setContent(markup, base);
        driver.window().layoutIfNeeded();
        return page;
    }

    Image::Pointer render(double scale = 2)
    {
        // scale is device pixels per point, so the default of 2 makes the 320-point window 640
        // pixels wide.
        Renderer renderer(scale);
        renderer.renderFull(driver.window());
        return renderer.snapshot();
    }

    kinora::testing::AppEnvironment environment;
    // Declared after environment, so the clock it points to exists before the driver is built.
    TestDriver driver { &environment.clock() };
};

} // namespace

// Pages built to hurt: each lays out and draws without crashing, in bounded work (the
// filter's limits, checked on its output, not on a clock).
TEST_F(WebPageViewTest, HostileMarkupLaysOutAndDrawsWithinItsLimits)
{
    struct Case {
        const char* name;
        std::string markup;
        std::function<void(const std::string& filtered, const WebPageView&)> check;
    };
    // The same default limits bound the checks below, so a change to the defaults moves the
    // expectations with it.
    const WebMarkupFilter::Limits limits;
    const std::vector<Case> cases {
        { "ten thousand nested boxes", repeated("<div>", 10000) + "deep text" + repeated("</div>", 10000),
            [&](const std::string& filtered, const WebPageView& page) {
                // Allows nesting up to three levels beyond maxDepth.
                EXPECT_LE(deepestNesting(filtered), limits.maxDepth + 3);
                EXPECT_NE(filtered.find("deep text"), std::string::npos) << "the text of the boxes left out is kept";
                EXPECT_GT(page.documentHeight(), 0);
            } },
        { "nesting with stray end tags", repeated("<div></span>", 20000) + "x",
            [&](const std::string& filtered, const WebPageView&) { EXPECT_LE(deepestNesting(filtered), limits.maxDepth + 3); } },
        { "nested inline formatting", repeated("<b><i><u>", 5000) + "x",
            [&](const std::string& filtered, const WebPageView&) { EXPECT_LE(deepestNesting(filtered), limits.maxDepth + 3); } },
        { "a huge table", "<table>" + repeated("<tr>" + repeated("<td>cell</td>", 50) + "</tr>", 2000) + "</table>",
            [&](const std::string& filtered, const WebPageView& page) {
                // No more cells survive than maxElements allows, yet the kept rows still reach
                // past one 480-point screen.
                EXPECT_LE(occurrences(filtered, "<td"), limits.maxElements);
                EXPECT_GT(page.documentHeight(), 480);
            } },
        { "spans past any table", "<table><tr><td colspan=\"99999999\" rowspan=\"4000000000\">a</td><td colspan=-5>b</td></tr></table>",
            [&](const std::string& filtered, const WebPageView&) {
                // Spans are clamped, not dropped: the huge colspan comes out as 100 and its
                // original digits disappear.
                EXPECT_NE(filtered.find("colspan=\"100\""), std::string::npos) << filtered;
                EXPECT_EQ(filtered.find("99999999"), std::string::npos) << filtered;
            } },
        { "broken markup", "<html><p>unclosed <b>bold <i>both</b> italic?</p></i><table><td>cell<tr><div>in a row</table></td></p>< <<>> </ >",
            [](const std::string& filtered, const WebPageView& page) {
                // Text survives even when end tags arrive in the wrong order.
                EXPECT_NE(filtered.find("italic?"), std::string::npos);
                EXPECT_GT(page.documentHeight(), 0);
            } },
        { "markup cut off in a tag", "<p>text<a href=\"http://127.0.0.1:1/", [](const std::string&, const WebPageView&) {} },
        { "an unclosed comment and raw text", "<p>seen</p><!-- never closed <div><style>p { color: red", [](const std::string& filtered, const WebPageView&) {
             // An unclosed comment hides everything after it, but the paragraph before it is kept.
             EXPECT_NE(filtered.find("seen"), std::string::npos);
         } },
        { "scripts, handlers and frames", "<p onclick=\"alert(1)\">text</p><script>document.write('<h1>script</h1>')</script>"
                                          "<iframe src=\"http://127.0.0.1:1/\"></iframe><object data=\"x\">plugin</object><svg><text>vector</text></svg>",
            [](const std::string& filtered, const WebPageView&) {
                // Handlers, scripts, frames, plugin objects and svg are removed together with
                // their content, while the text of ordinary elements stays.
                EXPECT_EQ(filtered.find("onclick"), std::string::npos);
                EXPECT_EQ(filtered.find("script"), std::string::npos);
                EXPECT_EQ(filtered.find("iframe"), std::string::npos);
                EXPECT_EQ(filtered.find("plugin"), std::string::npos);
                EXPECT_EQ(filtered.find("vector"), std::string::npos);
                EXPECT_NE(filtered.find("text"), std::string::npos);
            } },
        { "rules nested a hundred thousand deep", "<style>" + repeated("@media screen{", 100000) + "p{color:red}" + repeated("}", 100000) + "</style><p>x</p>",
            [](const std::string& filtered, const WebPageView&) { EXPECT_LT(filtered.size(), 200u) << filtered; } },
        { "selectors of a hundred thousand parts", "<style>" + repeated("p:not(", 100000) + "a" + repeated(")", 100000) + "{color:red}" + repeated("div ", 100000)
                                                       + "{color:red}</style><p>x</p>",
            [](const std::string& filtered, const WebPageView&) { EXPECT_LT(filtered.size(), 200u) << filtered; } },
        { "many rules of the longest selectors kept", "<style>" + repeated(repeated("div ", 60) + "p { color: red }", 5000) + "</style>" + repeated("<div>", 150) + "<p>x</p>",
            [&](const std::string& filtered, const WebPageView&) { EXPECT_LT(filtered.size(), limits.maxStyleBytes + 2000); } },
        { "a style sheet of a million bytes", "<style>" + repeated("div > p { color: red }", 50000) + "</style>" + repeated("<div>", 100) + "<p>x</p>",
            [&](const std::string& filtered, const WebPageView&) { EXPECT_LT(filtered.size(), limits.maxStyleBytes + 2000); } },
        { "giant fonts and boxes", "<p style=\"font-size: 900000px\">W</p><div style=\"width: 2000000000px; height: 2000000000px; border: 5px dashed red\"></div>",
            [](const std::string&, const WebPageView&) {} },
        { "pictures that fail", "<img src=\"http://127.0.0.1:1/missing.png\"><img src=\"\"><img><img src=\"javascript:alert(1)\">"
                                "<img src=\"file:///etc/passwd\"><div style=\"background: url(file:///etc/hostname)\">bg</div>",
            [](const std::string&, const WebPageView& page) { EXPECT_GT(page.documentHeight(), 0); } },
        { "an empty document", "", [](const std::string&, const WebPageView& page) {
             // Empty markup gives no document at all, and so a height of zero.
             EXPECT_FALSE(page.hasDocument());
             EXPECT_EQ(page.documentHeight(), 0);
         } },
        { "only white space", " \n\t ", [](const std::string&, const WebPageView&) {} },
        { "bytes that are not text", std::string("\0\xff\xfe<\x80p>\0", 8), [](const std::string&, const WebPageView&) {} },
    };
    // Each case goes through the whole path: it is shown and laid out, drawn at scale 2, then
    // checked against a separate run of the filter on the same markup with the same limits.
    // Removing the view keeps only one page in the window at a time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = showPage(c.markup);
        render();
        c.check(WebMarkupFilter::filter(c.markup, limits), *page);
        page->removeFromSuperview();
    }
}

TEST(WebMarkupFilter, OnlyTheFirstBytesAreRead)
{
    WebMarkupFilter::Limits limits;
    limits.maxBytes = 1000;
    // Each copy is 16 bytes, so reading only the first 1000 bytes admits about 1000 / 16 = 62
    // paragraphs; one either way allows for the cut landing inside a copy.
    const std::string filtered = WebMarkupFilter::filter(repeated("<p>paragraph</p>", 1000), limits);
    EXPECT_LE(occurrences(filtered, "paragraph"), 1000 / 16 + 1);
    EXPECT_GE(occurrences(filtered, "paragraph"), 1000 / 16 - 1);
}

TEST(WebMarkupFilter, StyleSheetsKeepTheirRulesWithinTheLimits)
{
    WebMarkupFilter::Limits limits;
    // limitStyleSheet takes budget by reference, spends it on the bytes it keeps and leaves the
    // rest there, so one variable is carried through the calls below.
    std::size_t budget = limits.maxStyleBytes;
    // The comment is replaced by a space. Braces inside the comment or inside a quoted attribute
    // value do not end a rule.
    EXPECT_EQ(WebMarkupFilter::limitStyleSheet("p { color: red } /* a comment } { */ a[title=\"}{\"] { x: y }", limits, budget),
        "p { color: red }   a[title=\"}{\"] { x: y }");
    // Too deep, too long a selector: the rule goes, the others stay.
    EXPECT_EQ(WebMarkupFilter::limitStyleSheet("@media a { @media b { @media c { p { x: y } } q { x: y } } } r { x: y }", limits, budget),
        "@media a { @media b { @media c { } q { x: y } } } r { x: y }");
    // The 300-byte selector is too long, so only that rule goes; the space before the next rule is
    // kept.
    EXPECT_EQ(WebMarkupFilter::limitStyleSheet(std::string(300, 'p') + " { x: y } s { x: y }", limits, budget), " s { x: y }");
    // The page's budget: what is left after it is spent is dropped, open rules closed.
    budget = 10;
    // "@media a {" is exactly 10 bytes, so it fits and the rule inside does not. The open block is
    // closed with a brace that costs nothing, and the budget ends at zero.
    EXPECT_EQ(WebMarkupFilter::limitStyleSheet("@media a { p { color: red } }", limits, budget), "@media a {}");
    EXPECT_EQ(budget, 0u);
}

TEST(WebMarkupFilter, KeepsStyleSheetsAndPreformattedTextAsWritten)
{
    // Style sheets and pre content pass through unchanged. Attribute values are rewritten in
    // double quotes, with quotes, ampersands and angle brackets escaped.
    const std::string filtered = WebMarkupFilter::filter("<style>p > a { color: #f00 }</style><pre>\n\nafter a blank line\n  indented</pre><p title='a \"quote\" & <tag>'>t</p>");
    EXPECT_NE(filtered.find("p > a { color: #f00 }"), std::string::npos) << filtered;
    EXPECT_NE(filtered.find("<pre>\n\nafter a blank line\n  indented</pre>"), std::string::npos) << filtered;
    EXPECT_NE(filtered.find("title=\"a &quot;quote&quot; &amp; &lt;tag&gt;\""), std::string::npos) << filtered;
}

TEST_F(WebPageViewTest, DrawsTextAndBoxesWhereTheyAreLaidOutAtDeviceScale)
{
    showPage("<body style=\"margin:0; background:#fff\">"
             "<div style=\"background:#f00; width:100px; height:50px\"></div>"
             "<p style=\"margin:0; font: bold 40px sans-serif; color:#000; line-height:50px\">HHHH</p>"
             "<div style=\"margin-left:200px; width:50px; height:30px; border:4px solid #00f\"></div>"
             "</body>");
    // At scale 2 the 320-point window renders 640 pixels wide.
    const auto image = render(2);
    ASSERT_EQ(image->pixelWidth(), 640);
    // The red box, in device pixels.
    EXPECT_EQ(image->pixelAt(100, 50), Color::rgba(1, 0, 0)) ;
    EXPECT_EQ(image->pixelAt(210, 50), Color::whiteColor());
    // The text line, 50 to 100 points down: dark ink in it, none to its right.
    int dark = 0;
    int firstDark = -1;
    // The paragraph covers points 50 to 100, pixels 100 to 200, so row 150 is its middle.
    const int row = 150; // the middle of the line
    for (int x = 0; x < 640; ++x) {
        // On white paper with black text, red below 0.25 marks ink.
        if (image->pixelAt(x, row).red < 0.25) {
            ++dark;
            if (firstDark < 0)
                firstDark = x;
        }
    }
    EXPECT_GT(dark, 40);
    ASSERT_GT(firstDark, 2);
    EXPECT_LT(firstDark, 20) << "the text starts at the left edge";
    // Sharp at 2x: glyph edges go from paper to ink within two device pixels.
    EXPECT_GT(image->pixelAt(firstDark - 2, row).red, 0.75);
    // Everything from 400 pixels (200 points) to the right edge of the text row must be pure
    // white.
    for (int x = 400; x < 640; ++x)
        ASSERT_EQ(image->pixelAt(x, row), Color::whiteColor()) << x;
    // The blue border, 100 points down, 200 from the left.
    EXPECT_EQ(image->pixelAt(402, 202), Color::rgba(0, 0, 1)) << "the corner, where the sides meet";
    EXPECT_EQ(image->pixelAt(450, 203), Color::rgba(0, 0, 1));
    EXPECT_EQ(image->pixelAt(430, 230), Color::whiteColor());
}

TEST_F(WebPageViewTest, LaysOutAgainWhenTheWidthChangesAndScrollsWithTheWheel)
{
    auto page = showPage("<p>" + repeated("words that wrap ", 200) + "</p>");
    // Halving the width from 320 to 160 points should about double the wrapped lines; asking for
    // more than one and a half times the height leaves room for uneven breaks.
    const int wide = page->documentHeight();
    page->setFrame({ 0, 0, 160, 480 });
    driver.window().layoutIfNeeded();
    const int narrow = page->documentHeight();
    EXPECT_GT(narrow, wide * 3 / 2);
    // The scrollable content size follows the new document height.
    EXPECT_EQ(page->contentSize().height, narrow);

    // A vertical wheel delta of 120 over the page scrolls it by exactly 120 points.
    EXPECT_TRUE(driver.window().scrollWheel({ 80, 240 }, 0, 120));
    EXPECT_EQ(page->contentOffset().y, 120);
}

TEST_F(WebPageViewTest, PicturesComeFromTheLoaderAndOnesThatFailDrawNothing)
{
    auto loader = std::make_shared<TableImageLoader>();
    loader->pictures["http://127.0.0.1:1/green.png"] = solidImage(40, 20, Color::rgba(0, 1, 0));
    auto page = std::make_shared<WebPageView>(Rect { 0, 0, 320, 480 });
    page->setImageLoader(loader);
    driver.window().addSubview(page);
    // The base contains dir/.., so green.png must resolve to /green.png once the dot segments are
    // removed. The img and the CSS background then use the same address.
    page->setContent("<body style=\"margin:0\"><img src=\"green.png\"><br><img src=\"missing.png\" width=\"40\" height=\"20\"><br>"
                     "<div style=\"width:40px; height:20px; background:url(green.png)\"></div></body>",
        "http://127.0.0.1:1/dir/../page");
    driver.window().layoutIfNeeded();
    // Requests are made during layout, before the loop runs, and the address used twice is asked
    // for only once.
    EXPECT_EQ(loader->asked, (std::vector<std::string> { "http://127.0.0.1:1/green.png", "http://127.0.0.1:1/missing.png" }));
    // The picture arrives through the main loop, and a second layout then sizes the img to the
    // picture's 40 by 20.
    environment.mainLoop().runUntilIdle();
    driver.window().layoutIfNeeded();
    const auto image = render(1);
    // The picture at its own size, then the empty box of the missing one, then the background.
    EXPECT_EQ(image->pixelAt(20, 10), Color::rgba(0, 1, 0));
    EXPECT_EQ(image->pixelAt(60, 10), Color::whiteColor());
    // missingTop is the picture's 20-point height plus 2. Eight points below that falls where the
    // missing picture's 40 by 20 box sits, and it must stay white.
    const int missingTop = 20 + 2;
    EXPECT_EQ(image->pixelAt(20, missingTop + 8), Color::whiteColor());
    EXPECT_GT(page->documentHeight(), 40);

    // A page of a thousand pictures asks for a bounded number of them.
    loader->asked.clear();
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "<img src=\"p" + std::to_string(i) + ".png\">";
    page->setContent(many, "http://127.0.0.1:1/");
    driver.window().layoutIfNeeded();
    // However many img elements the page has, only kMaximumImages requests go out.
    EXPECT_EQ(loader->asked.size(), static_cast<std::size_t>(platform::web::WebDocumentContainer::kMaximumImages));
}

TEST_F(WebPageViewTest, ALocalPageShowsPicturesFromItsFolderOnly)
{
    // The page and one picture live in a folder under the test home and the other picture in its
    // parent, so ../outside.png leaves the page's folder.
    const auto folder = environment.home() / "page";
    std::filesystem::create_directories(folder);
    auto writePng = [](const std::filesystem::path& path, Color color) {
        auto picture = solidImage(30, 30, color);
        ASSERT_EQ(cairo_surface_write_to_png(picture->surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    };
    writePng(folder / "inside.png", Color::rgba(0, 0, 1));
    writePng(environment.home() / "outside.png", Color::rgba(1, 0, 0));
    {
        std::ofstream html(folder / "faq.html");
        html << "<body style=\"margin:0\"><img src=\"inside.png\"><img src=\"../outside.png\" width=\"30\" height=\"30\"></body>";
    }
    auto webView = std::make_shared<WebView>();
    auto recorder = std::make_shared<LinkRecorder>();
    webView->setDelegate(recorder);
    // loadFile asks the delegate once and finishes only after the loop has run.
    webView->loadFile(folder / "faq.html");
    auto page = webView->view();
    page->setFrame({ 0, 0, 320, 480 });
    driver.window().addSubview(page);
    environment.mainLoop().runUntilIdle();
    driver.window().layoutIfNeeded();
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(webView->currentURL().rfind("file://", 0), 0u);
    const auto image = render(1);
    // The picture from inside the folder is drawn at 0 to 30, while the space where the outside
    // one would go stays white.
    EXPECT_EQ(image->pixelAt(15, 15), Color::rgba(0, 0, 1));
    EXPECT_EQ(image->pixelAt(45, 15), Color::whiteColor());

    // A missing file is reported through didFailLoadWithError exactly once.
    webView->loadFile(folder / "no-such-page.html");
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(recorder->failures.size(), 1u);
}

namespace {

class WebViewLinkTest : public WebPageViewTest {
protected:
    // The server must run before the page is loaded, because its address is the page's base. asked
    // is cleared at the end, so each test sees only its own navigations.
    void SetUp() override
    {
        ASSERT_TRUE(server.start().ok());
        webView->setDelegate(recorder);
        page = webView->view();
        page->setFrame({ 0, 0, 320, 480 });
        driver.window().addSubview(page);
        // Each link a 40-point band, one under the other.
        std::string markup = "<style>a { display: block; height: 40px }</style><body style=\"margin:0\">";
        for (const auto& href : hrefs)
            markup += "<a href=\"" + href + "\">" + href + "</a>";
        // The 2000-point spacer puts the end paragraph far down, so a jump to #end must scroll
        // more than 1000 points.
        markup += "<div style=\"height: 2000px\"></div><p id=\"end\">end</p></body>";
        webView->loadHTMLString(markup, server.baseUrl() + "/help/page.html");
        environment.mainLoop().runUntilIdle();
        driver.window().layoutIfNeeded();
        recorder->asked.clear();
    }
    void tapLink(std::size_t index)
    {
        // y = 20 + 40 * index hits the middle of link index. The wait of up to ten seconds covers
        // a real request to the local server.
        ASSERT_TRUE(driver.tapAt({ 20, 20 + 40.0 * static_cast<double>(index) }));
        environment.mainLoop().runUntil([&] { return !webView->isLoading(); }, std::chrono::seconds(10));
        environment.mainLoop().runUntilIdle();
    }
    bool requested(const std::string& path) const
    {
        for (const auto& request : server.requests())
            if (request.path == path)
                return true;
        return false;
    }

    // Index 0 is the root, 1 and 3 are scripts (3 with a leading space and mixed case), 2 is a
    // local file, 4 is a fragment, 5 is mail, and 6 is a relative page resolved against /help/.
    const std::vector<std::string> hrefs { "/", "javascript:alert(1)", "file:///etc/passwd", " JavaScript:alert(2)", "#end", "mailto:someone@example.org",
        "other.html" };
    sim::Server server;
    std::shared_ptr<WebView> webView = std::make_shared<WebView>();
    std::shared_ptr<LinkRecorder> recorder = std::make_shared<LinkRecorder>();
    std::shared_ptr<WebPageView> page;
};

} // namespace

TEST_F(WebViewLinkTest, ALinkAsksTheDelegateFirstAndARefusedOneGoesNowhere)
{
    recorder->allow = false;
    // A refused link is still shown to the delegate, resolved and typed LinkClicked, but nothing
    // reaches the server and the current address stays.
    tapLink(6);
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0].first, server.baseUrl() + "/help/other.html");
    EXPECT_EQ(recorder->asked[0].second, WebViewNavigationType::LinkClicked);
    EXPECT_FALSE(requested("/help/other.html"));
    EXPECT_EQ(webView->currentURL(), server.baseUrl() + "/help/page.html");

    recorder->allow = true;
    recorder->asked.clear();
    tapLink(0);
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0].first, server.baseUrl() + "/");
    EXPECT_EQ(webView->currentURL(), server.baseUrl() + "/");
    EXPECT_TRUE(requested("/"));
    // There are two finishes: the page loaded in SetUp and this one.
    EXPECT_EQ(recorder->finished, 2);
}

TEST_F(WebViewLinkTest, ScriptAndFileLinksAreRefusedWithoutAsking)
{
    // These links are refused before the delegate is asked, and no load is left running.
    for (std::size_t index : { 1u, 2u, 3u }) {
        SCOPED_TRACE(hrefs[index]);
        tapLink(index);
        EXPECT_TRUE(recorder->asked.empty());
        EXPECT_EQ(webView->currentURL(), server.baseUrl() + "/help/page.html");
        EXPECT_FALSE(webView->isLoading());
    }
}

TEST_F(WebViewLinkTest, OtherSchemesAreTheDelegatesAndAFragmentScrolls)
{
    // The mail link is only offered to the delegate, and the page does not change.
    tapLink(5);
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0].first, "mailto:someone@example.org");
    EXPECT_EQ(webView->currentURL(), server.baseUrl() + "/help/page.html");

    // A fragment link scrolls to its target without loading anything.
    tapLink(4);
    EXPECT_EQ(webView->currentURL(), server.baseUrl() + "/help/page.html");
    EXPECT_GT(page->contentOffset().y, 1000);
}

TEST_F(WebViewLinkTest, ADragIsAScrollNotAClick)
{
    // A drag that starts on a link and moves up 240 points scrolls the page; lifting the finger
    // must not count as a tap.
    driver.drag({ 20, 260 }, { 20, 20 });
    environment.mainLoop().runUntilIdle();
    EXPECT_TRUE(recorder->asked.empty());
}

TEST_F(WebPageViewTest, AnHtmlStringIsAskedForAndAnnouncedAsALoad)
{
    auto webView = std::make_shared<WebView>();
    auto recorder = std::make_shared<LinkRecorder>();
    webView->setDelegate(recorder);
    webView->loadHTMLString("<title>Questions</title><p>Answers</p>", "http://127.0.0.1:1/faq");
    // The start is posted like the finish, so neither is counted until the loop runs.
    EXPECT_EQ(recorder->started, 0) << "the start arrives after the call";
    environment.mainLoop().runUntilIdle();
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0].first, "http://127.0.0.1:1/faq");
    EXPECT_EQ(recorder->started, 1);
    EXPECT_EQ(recorder->finished, 1);
    EXPECT_EQ(webView->pageText(), "<title>Questions</title><p>Answers</p>");
    // The view made afterwards shows the page already loaded.
    auto page = webView->view();
    EXPECT_TRUE(page->hasDocument());
    EXPECT_EQ(webView->pageTitle(), "Questions");

    recorder->allow = false;
    // A refused string load keeps the earlier address, and nothing more finishes.
    webView->loadHTMLString("<p>refused</p>", "http://127.0.0.1:1/other");
    environment.mainLoop().runUntilIdle();
    EXPECT_EQ(webView->currentURL(), "http://127.0.0.1:1/faq");
    EXPECT_EQ(recorder->finished, 1);
}

// Writes a sample page as a PNG, to look at (WEB_PAGE_SNAPSHOT=path).
TEST_F(WebPageViewTest, SamplePageSnapshot)
{
    // The test is skipped unless the variable names an output file, so normal runs write nothing.
    const char* out = std::getenv("WEB_PAGE_SNAPSHOT");
    if (!out)
        GTEST_SKIP() << "set WEB_PAGE_SNAPSHOT to write the picture";
    auto loader = std::make_shared<TableImageLoader>();
    loader->pictures["http://127.0.0.1:1/logo.png"] = solidImage(64, 32, Color::rgba(0.9, 0.2, 0.2));
    auto page = std::make_shared<WebPageView>(Rect { 0, 0, 320, 568 });
    page->setImageLoader(loader);
    driver.window().addSubview(page);
    page->setContent(R"(<html><head><title>FAQ</title><style>
        body { font-family: Helvetica, sans-serif; color: #222; }
        h1 { color: #c00; border-bottom: 2px solid #ddd; }
        .note { background: #ffd; border: 1px dashed #cc0; padding: 6px; border-radius: 6px; }
        table { border-collapse: collapse; } td, th { border: 1px solid #999; padding: 3px 6px; }
        </style></head><body>
        <h1>Questions</h1><img src="logo.png" alt="logo">
        <p>How do I <b>download</b> a video? Tap the <i>cache</i> button on the <a href="detail.html">detail screen</a>.</p>
        <ul><li>First point</li><li>Second point<ul><li>nested</li></ul></li></ul>
        <ol><li>one</li><li>two</li><li>three</li></ol>
        <div class="note">A note with a <code>code</code> word and <u>underline</u> and <s>strike</s>.</div>
        <table><tr><th>Quality</th><th>Size</th></tr><tr><td>360p</td><td>small</td></tr><tr><td>720p</td><td>large</td></tr></table>
        <blockquote>Quoted text that wraps across a few lines of the narrow phone screen.</blockquote>
        </body></html>)",
        "http://127.0.0.1:1/faq");
    // Running the loop delivers the logo before the page is drawn.
    environment.mainLoop().runUntilIdle();
    Renderer renderer(2);
    renderer.renderFull(driver.window());
    ASSERT_TRUE(renderer.writePng(out).ok());
}
