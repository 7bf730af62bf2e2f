/*
 * Opens the FAQ page and checks two things: that it loads a bundled HTML page in the interface
 * language, and that a clicked link never replaces that page. openFaq runs the main loop until
 * idle and settles the driver, so the web view has finished loading before any check. The link
 * cases swap in a recording URL opener around a single call to the page's load decision.
 */
#include "core/Localized.h"
#include "platform/app/Application.h"
#include "platform/foundation/LanguageSwitcher.h"
#include "platform/web/WebPageView.h"
#include "tests/ui/settings/SettingsTestSupport.h"
#include "ui/settings/KNSettingsFAQViewController.h"

using namespace kinora;
using namespace kinora::testing;
using namespace platform::ui;

namespace {

class FaqPageTest : public SettingsTest {
protected:
    std::shared_ptr<KNSettingsFAQViewController> openFaq()
    {
        auto faq = open<KNSettingsFAQViewController>("KNSettingsFAQViewController");
        env.app.mainLoop().runUntilIdle();
        env.driver->settle();
        return faq;
    }
};

TEST_F(FaqPageTest, ShowsTheApplicationsPageInTheInterfaceLanguage)
{
    auto faq = openFaq();
    ASSERT_TRUE(faq);
    EXPECT_EQ(faq->title(), "FAQ");
    EXPECT_FALSE(faq->isLoadingContent());
    // The page comes from a file URL under the English localization folder. Its text is read with
    // the markup removed and begins with the heading and a blank line.
    EXPECT_EQ(faq->webView()->currentURL().rfind("file://", 0), 0u);
    EXPECT_NE(faq->webView()->currentURL().find("en.lproj/faq.html"), std::string::npos);
    EXPECT_EQ(faq->displayedText().rfind("Frequently Asked Questions\n\n", 0), 0u) << faq->displayedText();
    EXPECT_EQ(faq->displayedText().find('<'), std::string::npos);
    EXPECT_TRUE(env.driver->findById("webpage.page"));
    EXPECT_EQ(faq->webView()->pageTitle(), "Kinora FAQ") << "the page laid out for the screen";
    EXPECT_EQ(faq->webView()->view()->accessibilityLabel(), "Kinora FAQ");

    platform::LanguageSwitcher::shared().setLanguage("de");
    auto german = openFaq();
    // The language is set back to English right after the German page opens, so later tests start
    // in English.
    platform::LanguageSwitcher::shared().setLanguage("en");
    EXPECT_NE(german->webView()->currentURL().find("de.lproj/faq.html"), std::string::npos);
    EXPECT_EQ(german->displayedText().rfind("Häufig gestellte Fragen", 0), 0u);
}

struct FaqLinkCase {
    std::string name;
    std::string url;
    bool toBrowser;
};

void PrintTo(const FaqLinkCase& c, std::ostream* os) { *os << c.name; }

class FaqLinkTest : public FaqPageTest, public ::testing::WithParamInterface<FaqLinkCase> { };

TEST_P(FaqLinkTest, ALinkAwayFromThePageIsAskedAboutAndNeverLoadedInPlace)
{
    const auto& c = GetParam();
    auto faq = openFaq();
    const std::string page = faq->webView()->currentURL();
    std::vector<std::string> opened;
    // The recording opener returns true, so a missing entry means the page never asked to open the
    // URL, not that opening failed. It is removed again right after the call.
    platform::Application::shared().setURLOpenerForTesting([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const bool allowed = faq->shouldStartLoadWithRequest(*faq->webView(), platform::net::HttpRequest::get(c.url), platform::web::WebViewNavigationType::LinkClicked);
    platform::Application::shared().setURLOpenerForTesting(nullptr);
    EXPECT_FALSE(allowed);
    EXPECT_EQ(opened, c.toBrowser ? std::vector<std::string> { c.url } : std::vector<std::string> {});
    EXPECT_EQ(faq->webView()->currentURL(), page);
}

// Only the https page goes to the browser; the script, local file and other-scheme links are
// dropped, and none of them loads in place.
INSTANTIATE_TEST_SUITE_P(Links, FaqLinkTest,
    ::testing::Values(FaqLinkCase { "WebPage", "https://apps.kinora.app/support", true }, FaqLinkCase { "Script", "javascript:alert(1)", false },
        FaqLinkCase { "LocalFile", "file:///etc/passwd", false }, FaqLinkCase { "OtherScheme", "ftp://example.org/x", false }),
    [](const ::testing::TestParamInfo<FaqLinkCase>& info) { return info.param.name; });

} // namespace
