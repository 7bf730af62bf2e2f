/*
 * Tests that turn markup into the text a reader sees, plus how a WebView handles a page given as a
 * string. The parameterized cases fix the rules of pageText. Blocks are separated by blank lines,
 * and white space collapses except inside pre. Lists get bullets, br breaks the line, a table row
 * takes a line and its cells are joined by spaces. Entities are decoded, and head and script
 * content is left out. A separate test feeds extreme nesting and a huge table to show the output
 * stays bounded and complete. The WebView test uses Asker, a delegate that records each requested
 * address and counts finished loads.
 */
#include "platform/web/PageText.h"
#include "platform/web/WebView.h"
#include "tests/support/AppEnvironment.h"

#include <gtest/gtest.h>

using platform::web::pageText;

namespace {

struct PageTextCase {
    std::string name;
    std::string html;
    std::string text;
};

// Lets gtest name a failing case instead of printing the whole struct.
void PrintTo(const PageTextCase& c, std::ostream* os) { *os << c.name; }

class PageTextTest : public ::testing::TestWithParam<PageTextCase> { };

TEST_P(PageTextTest, ReadsThePageAsABrowserShowsItsText)
{
    EXPECT_EQ(pageText(GetParam().html), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageTextTest,
    ::testing::Values(PageTextCase { "Empty", "", "" },
        PageTextCase { "HeadingsAndParagraphs", "<html><head><title>T</title><style>p{color:red}</style></head><body><h1>FAQ</h1>\n<p>One\n   two</p><p>Three</p></body></html>",
            "FAQ\n\nOne two\n\nThree" },
        PageTextCase { "ScriptsLeftOut", "<p>Before<script>alert('x')</script> after</p>", "Before after" },
        PageTextCase { "ListItemsAndBreaks", "<ul><li>a</li><li>b<br>c</li></ul>", "• a\n• b\nc" },
        PageTextCase { "InlineMarkupKeepsItsSpaces", "<p>Turn on <b>Wi-Fi Only</b> in <i>Cache</i>.</p>", "Turn on Wi-Fi Only in Cache." },
        PageTextCase { "Entities", "<p>Fish &amp; chips &lt;3 &#8211; caf&eacute;</p>", "Fish & chips <3 – café" },
        PageTextCase { "BrokenMarkup", "<p>open <b>bold <i>both</p><p>next", "open bold both\n\nnext" },
        PageTextCase { "TableCells", "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc" },
        PageTextCase { "Preformatted", "<pre>a\n  b</pre>", "a\n  b" }),
    [](const ::testing::TestParamInfo<PageTextCase>& info) { return info.param.name; });

TEST(PageTextLimitsTest, DeepNestingAndHugeTablesEndWithText)
{
    std::string deep;
    // A hundred thousand unclosed div elements: the result may be at most the six bytes of
    // "bottom", so no separator lines pile up for the nested blocks.
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    deep += "bottom";
    const auto nested = pageText(deep);
    EXPECT_LE(nested.size(), 6u);

    std::string table = "<table>";
    // Twenty thousand rows: both the first rows and the last must come out, cells joined by a
    // space and rows by a line break.
    for (int row = 0; row < 20000; ++row)
        table += "<tr><td>" + std::to_string(row) + "</td><td>x</td></tr>";
    table += "</table>";
    const auto text = pageText(table);
    EXPECT_EQ(text.substr(0, 8), "0 x\n1 x\n");
    EXPECT_NE(text.find("19999 x"), std::string::npos);
}

class Asker final : public platform::web::WebViewDelegate {
public:
    // Records every address it is asked about and answers with allow, so a test can refuse later
    // loads by flipping that field.
    bool shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest& request, platform::web::WebViewNavigationType) override
    {
        asked.push_back(request.url);
        return allow;
    }
    void webViewDidFinishLoad(platform::web::WebView&) override { ++finished; }
    bool allow { true };
    std::vector<std::string> asked;
    int finished { 0 };
};

TEST(WebViewHTMLStringTest, APageGivenAsTextAsksItsDelegateAndShowsAfterTheCall)
{
    kinora::testing::AppEnvironment environment;
    auto webView = std::make_shared<platform::web::WebView>();
    auto asker = std::make_shared<Asker>();
    webView->setDelegate(asker);

    // The delegate is asked synchronously inside loadHTMLString, before the main loop has turned.
    webView->loadHTMLString("<p>Hello</p>", "file:///usr/share/kinora/en.lproj/faq.html");
    EXPECT_EQ(asker->asked, (std::vector<std::string> { "file:///usr/share/kinora/en.lproj/faq.html" }));
    EXPECT_EQ(asker->finished, 0) << "the finish arrives after the call";
    // The finish is posted to the main loop, so it is counted only once the loop has run.
    environment.mainLoop().runUntilIdle();
    EXPECT_EQ(asker->finished, 1);
    // pageText on the view returns the markup as it was given, not the extracted text.
    EXPECT_EQ(webView->pageText(), "<p>Hello</p>");
    EXPECT_EQ(webView->statusCode(), 200);
    EXPECT_EQ(webView->currentURL(), "file:///usr/share/kinora/en.lproj/faq.html");

    // Refused: the page shown before stays, nothing finishes.
    asker->allow = false;
    // An empty base address is reported to the delegate as about:blank.
    webView->loadHTMLString("<p>Other</p>", "");
    environment.mainLoop().runUntilIdle();
    EXPECT_EQ(asker->asked.back(), "about:blank");
    EXPECT_EQ(asker->finished, 1);
    EXPECT_EQ(webView->pageText(), "<p>Hello</p>");
}

} // namespace
