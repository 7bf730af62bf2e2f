#include "ui/chrome/YCWebPageViewController.h"

#include "core/YCApplication.h"
#include "platform/foundation/Log.h"
#include "platform/web/PageText.h"
#include "ui/chrome/YCPalette.h"

#include <fstream>
#include <sstream>

namespace kinora {

using namespace platform::ui;

namespace {

constexpr double kWebPageMargin = 16;

bool isWebPageAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

} // namespace

const std::shared_ptr<platform::web::WebView>& YCWebPageViewController::webView()
{
    if (!m_webView) {
        m_webView = std::make_shared<platform::web::WebView>();
        m_webView->setDelegate(std::dynamic_pointer_cast<platform::web::WebViewDelegate>(shared_from_this()));
    }
    return m_webView;
}

void YCWebPageViewController::loadURL(const std::string& url)
{
    m_loading = true;
    webView()->loadRequest(platform::net::HttpRequest::get(url));
}

void YCWebPageViewController::loadHTMLFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream html;
    if (in)
        html << in.rdbuf();
    else
        platform::logLine("The page " + file.string() + " could not be read");
    m_loading = true;
    webView()->loadHTMLString(html.str(), "file://" + file.string());
}

std::string YCWebPageViewController::displayedText() const { return m_textLabel ? m_textLabel->text() : std::string(); }

void YCWebPageViewController::loadView()
{
    YCAdsDisplayViewController::loadView();
    view()->setBackgroundColor(YCPalette::backgroundColor());
    m_scrollView = std::make_shared<ScrollView>(container()->bounds());
    m_scrollView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_scrollView->setAccessibilityIdentifier("webpage.scroll");
    container()->addSubview(m_scrollView);
    m_textLabel = std::make_shared<Label>();
    m_textLabel->setNumberOfLines(0);
    m_textLabel->setLineBreakMode(LineBreakMode::WordWrap);
    m_textLabel->setFont(Font("HelveticaNeue", 15));
    m_textLabel->setTextColor(YCPalette::darkTextColor());
    m_textLabel->setAccessibilityIdentifier("webpage.text");
    m_scrollView->addSubview(m_textLabel);
    if (m_webView && !m_loading)
        showPage();
}

void YCWebPageViewController::viewWillLayoutSubviews()
{
    YCAdsDisplayViewController::viewWillLayoutSubviews();
    if (!m_scrollView)
        return;
    const double width = m_scrollView->bounds().width() - 2 * kWebPageMargin;
    if (width <= 0)
        return;
    const Size text = m_textLabel->sizeThatFits({ width, 1e6 });
    m_textLabel->setFrame({ kWebPageMargin, kWebPageMargin, width, text.height });
    m_scrollView->setContentSize({ m_scrollView->bounds().width(), text.height + 2 * kWebPageMargin });
}

bool YCWebPageViewController::shouldStartLoadWithRequest(platform::web::WebView&, const platform::net::HttpRequest& request, platform::web::WebViewNavigationType type)
{
    if (m_loading && type == platform::web::WebViewNavigationType::Other)
        return true;
    // Away from the page: only web addresses leave, to the desktop's browser.
    if (isWebPageAddress(request.url))
        YCApplication::shared().openURL(request.url);
    return false;
}

void YCWebPageViewController::webViewDidFinishLoad(platform::web::WebView& webView)
{
    m_loading = false;
    showPage();
    loadEnded(webView.statusCode() >= 200 && webView.statusCode() < 300);
}

void YCWebPageViewController::didFailLoadWithError(platform::web::WebView&, const platform::Error& error)
{
    m_loading = false;
    platform::logLine("A page did not load: " + error.localizedDescription());
    showPage();
    loadEnded(false);
}

void YCWebPageViewController::loadEnded(bool loaded)
{
    if (m_loadHandler) {
        const auto handler = m_loadHandler;
        handler(loaded);
    }
}

void YCWebPageViewController::showPage()
{
    if (!m_textLabel || !m_webView)
        return;
    const bool loaded = m_webView->statusCode() >= 200 && m_webView->statusCode() < 300;
    m_textLabel->setText(loaded ? platform::web::pageText(m_webView->pageText()) : std::string());
    view()->setNeedsLayout();
}

} // namespace kinora
