/*
 * Shows one page, filtered by WebMarkupFilter and laid out by litehtml, inside a scroll view, and
 * routes its links and pictures. setContent bumps m_generation, drops the old document and builds
 * a new one; layout renders it at the floored view width only when the width changed or
 * m_needsRender is set, and draw paints the dirty area. Touches are replayed to litehtml as mouse
 * events, and a link click reaches anchorClicked through the container's handler. Pictures the
 * container asks for arrive later through imageArrived. Both link callbacks and pictures carry the
 * generation they were made for and are dropped once a newer page is set.
 */
#include "platform/web/WebPageView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/FileURL.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageDecoder.h"
#include "platform/web/WebDocumentContainer.h"
#include "platform/web/WebStyleSheet.h"
#include "platform/web/WebView.h"

#include <litehtml/litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>

namespace platform::web {

namespace {

// The default style sheet, parsed once for every page of the process.
litehtml::context& pageStyleContext()
{
    // Built on first use and never deleted, so every document made with it can keep pointing at
    // it; C++ makes this static's initialization run once even across threads.
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(WebStyleSheet::defaultStyleSheet());
        return c;
    }();
    return *context;
}

// 8 MiB, that is 8388608 bytes; a local picture file larger than this is skipped before any byte
// is read.
constexpr std::uintmax_t kMaximumLocalImageBytes = 8u * 1024 * 1024;

bool pageIsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

} // namespace

WebPageView::WebPageView(ui::Rect frame)
    : ui::ScrollView(frame)
    , m_container(std::make_unique<WebDocumentContainer>())
{
    setBackgroundColor(ui::Color::whiteColor());
    setAlwaysBounceVertical(true);
    setClipsToBounds(true);
    // The handlers capture a raw this, which holds because the container is owned by this view and
    // dies with it.
    m_container->setImageRequestHandler([this](const std::string& url) { requestImage(url); });
    m_container->setAnchorHandler([this](const std::string& href) { anchorClicked(href); });
}

WebPageView::~WebPageView()
{
    // The document's fonts belong to the container: the document goes first.
    m_document.reset();
}

const std::string& WebPageView::baseURL() const { return m_container->baseURL(); }

const std::string& WebPageView::pageTitle() const { return m_container->caption(); }

int WebPageView::documentHeight() const { return m_document ? m_document->height() : 0; }

void WebPageView::setContent(const std::string& markup, const std::string& baseURL)
{
    // Any pending picture delivery or link callback made for the previous page now carries an
    // older generation and is ignored.
    ++m_generation;
    m_document.reset();
    m_container->clearImages();
    m_container->setBaseURL(baseURL);
    m_container->set_caption("");
    m_localFolder.clear();
    // Only a file address gives a local folder, e.g. a page at /docs/a/page.html allows pictures
    // under /docs/a; any other base leaves it empty and local pictures are refused.
    if (auto path = net::pathOfFileURL(baseURL))
        m_localFolder = path->parent_path().lexically_normal().string();
    // -1 never equals a real width, so the next layout renders.
    m_renderedWidth = -1;
    m_pressed = false;
    setContentOffset({ 0, 0 });
    setContentSize({ 0, 0 });
    // Empty markup leaves no document: draw paints nothing and documentHeight answers 0.
    if (!markup.empty()) {
        const std::string safe = WebMarkupFilter::filter(markup, m_limits);
        m_document = litehtml::document::createFromUTF8(safe.c_str(), m_container.get(), &pageStyleContext());
    }
    m_needsRender = true;
    setNeedsLayout();
    setNeedsDisplay();
}

void WebPageView::relayoutIfNeeded()
{
    // A fractional width is floored, e.g. 320.7 renders at 320.
    const int width = static_cast<int>(std::floor(bounds().width()));
    if (!m_document || width <= 0) {
        m_renderedWidth = width;
        return;
    }
    // Re-rendering happens only after a width change, new content or an arrived picture.
    if (width == m_renderedWidth && !m_needsRender)
        return;
    m_container->setViewportSize(width, static_cast<int>(std::floor(bounds().height())));
    m_document->render(width);
    m_renderedWidth = width;
    m_needsRender = false;
    // The content is at least as wide as the view; a document wider than that scrolls sideways.
    setContentSize({ static_cast<double>(std::max(width, m_document->width())), static_cast<double>(m_document->height()) });
    setNeedsDisplay();
}

void WebPageView::layoutSubviews()
{
    ui::ScrollView::layoutSubviews();
    relayoutIfNeeded();
}

void WebPageView::draw(ui::GraphicsContext& g, ui::Rect dirty) const
{
    if (!m_document)
        return;
    // The origin is floored and the size ceiled plus one, so x 10.5 with width 20.2 clips from 10
    // with width 22, covering partly dirty pixels.
    const litehtml::position clip(static_cast<int>(std::floor(dirty.x())), static_cast<int>(std::floor(dirty.y())),
        static_cast<int>(std::ceil(dirty.width())) + 1, static_cast<int>(std::ceil(dirty.height())) + 1);
    // Saving and restoring keeps any cairo state litehtml changes from reaching later drawing.
    cairo_save(g.cairo());
    m_document->draw(reinterpret_cast<litehtml::uint_ptr>(g.cairo()), 0, 0, &clip);
    cairo_restore(g.cairo());
}

bool WebPageView::scrollToFragment(const std::string& fragment)
{
    if (!m_document || fragment.empty() || !m_document->root())
        return false;
    // Layout runs first so the placement read below matches the current width.
    relayoutIfNeeded();
    // Names are matched as written; a name with characters a selector cannot hold
    // finds nothing rather than a selector of the page's making.
    for (char c : fragment) {
        // "sec-2" passes; "a b" or "x]" returns false before any selector is built.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    }
    auto element = m_document->root()->select_one("#" + fragment);
    if (!element)
        element = m_document->root()->select_one("a[name=\"" + fragment + "\"]");
    if (!element)
        return false;
    const litehtml::position place = element->get_placement();
    // The offset is clamped so an anchor near the end does not scroll past the content; the
    // horizontal offset is kept.
    setContentOffset({ contentOffset().x, std::min<double>(place.y, maximumContentOffset().y) });
    return true;
}

void WebPageView::touchesBegan(const ui::Touch& touch)
{
    ui::ScrollView::touchesBegan(touch);
    if (!m_document)
        return;
    const ui::Point at = touch.locationInView(this);
    // at is in content coordinates; client is the same point relative to the visible area.
    const ui::Point client = at - contentOffset();
    litehtml::position::vector redraw;
    // A touch has no hover, so the hover is reported first to let litehtml find the element under
    // the finger before the press.
    m_document->on_mouse_over(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(client.x), static_cast<int>(client.y), redraw);
    m_document->on_lbutton_down(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(client.x), static_cast<int>(client.y), redraw);
    // touchesEnded acts only after a press seen here; setContent and cancellation clear the flag.
    m_pressed = true;
    // A pressed link may be styled (:hover, :active).
    if (!redraw.empty())
        setNeedsDisplay();
}

void WebPageView::touchesEnded(const ui::Touch& touch)
{
    ui::ScrollView::touchesEnded(touch);
    if (!m_document || !m_pressed)
        return;
    m_pressed = false;
    const ui::Point at = touch.locationInView(this);
    const ui::Point client = at - contentOffset();
    litehtml::position::vector redraw;
    // A link's click runs anchorClicked from inside here, which may replace the page:
    // the document is kept alive until the call returns.
    const auto document = m_document;
    document->on_lbutton_up(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(client.x), static_cast<int>(client.y), redraw);
    // Leave is sent only if the page was not replaced during the click.
    if (m_document == document)
        document->on_mouse_leave(redraw);
    if (!redraw.empty())
        setNeedsDisplay();
}

void WebPageView::touchesCancelled(const ui::Touch& touch)
{
    // A drag that became a scroll follows no link.
    ui::ScrollView::touchesCancelled(touch);
    m_pressed = false;
    if (m_document) {
        litehtml::position::vector redraw;
        m_document->on_mouse_leave(redraw);
        if (!redraw.empty())
            setNeedsDisplay();
    }
}

void WebPageView::anchorClicked(const std::string& written)
{
    // As a browser reads an address: tabs and line breaks anywhere are dropped, spaces
    // and control characters around it trimmed ("java\tscript:" is "javascript:").
    std::string href;
    for (char c : written) {
        if (c != '\t' && c != '\n' && c != '\r')
            href += c;
    }
    const auto first = std::find_if(href.begin(), href.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
    // last comes from a reverse iterator's base; when every character is whitespace first is not
    // before last and href becomes empty.
    const auto last = std::find_if(href.rbegin(), href.rend(), [](char c) { return static_cast<unsigned char>(c) > ' '; }).base();
    href = first < last ? std::string(first, last) : std::string();
    // An address with a scheme stands as it is (whether it may be followed is the web
    // view's call); others resolve against the page's.
    const auto colon = href.find(':');
    // A scheme starts with a letter followed by letters, digits, '+', '-' or '.' before the colon:
    // "mailto:x" has one, "1a:b" and ":x" do not.
    const bool hasScheme = colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(href[0]))
        && std::all_of(href.begin(), href.begin() + static_cast<std::ptrdiff_t>(colon),
            [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
    // The written address is kept only when it has a scheme and resolveURL answers nothing for it;
    // otherwise the resolved address is used, and an empty result follows nothing.
    const std::string url = hasScheme && !WebView::resolveURL(baseURL(), href).size() ? href : WebView::resolveURL(baseURL(), href);
    if (!url.empty() && m_linkHandler) {
        // The handler may load another page: it runs once litehtml is done with this one.
        RunLoop::performOnMain([weakThis = weak_from_this(), url, generation = m_generation] {
            auto self = std::static_pointer_cast<WebPageView>(weakThis.lock());
            if (self && self->m_generation == generation && self->m_linkHandler)
                self->m_linkHandler(url);
        });
    }
}

void WebPageView::requestImage(const std::string& url)
{
    auto weakThis = weak_from_this();
    const std::uint64_t generation = m_generation;
    // deliver only checks that the view still exists; imageArrived checks the generation.
    auto deliver = [weakThis, generation, url](ui::Image::Pointer image) {
        if (auto self = std::static_pointer_cast<WebPageView>(weakThis.lock()))
            self->imageArrived(generation, url, std::move(image));
    };
    if (pageIsWebAddress(url)) {
        // Without a loader, web pictures are never requested.
        if (m_imageLoader)
            m_imageLoader->loadImage(url, std::move(deliver));
        return;
    }
    // A local page's pictures: files in its own folder, nowhere else.
    const auto path = net::pathOfFileURL(url);
    if (!path || m_localFolder.empty())
        return;
    const std::string normal = path->lexically_normal().string();
    // Normalizing first folds "..", so "/docs/a/../b.png" becomes "/docs/b.png" and fails; the
    // trailing "/" keeps "/docs/ab/x.png" from matching "/docs/a".
    if (normal.rfind(m_localFolder + "/", 0) != 0)
        return;
    std::error_code error;
    const auto size = std::filesystem::file_size(normal, error);
    // A missing or unreadable file sets error and is skipped.
    if (error || size > kMaximumLocalImageBytes)
        return;
    std::ifstream file(normal, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto decoded = ui::ImageDecoder::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded)
        return;
    // Delivered later, as a download would be: litehtml is in the middle of the page.
    RunLoop::performOnMain([deliver, image = *decoded] { deliver(image); });
}

void WebPageView::imageArrived(std::uint64_t generation, const std::string& url, ui::Image::Pointer image)
{
    // A picture for an older page, a null picture, or one arriving with no document is ignored.
    if (generation != m_generation || !image || !m_document)
        return;
    m_container->setImage(url, std::move(image));
    // A picture can change the layout, so the next layout renders again at the same width.
    m_needsRender = true;
    setNeedsLayout();
    setNeedsDisplay();
}

} // namespace platform::web
