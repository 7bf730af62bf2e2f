#pragma once

#include "platform/ui/ScrollView.h"
#include "platform/web/WebImageLoader.h"
#include "platform/web/WebMarkupFilter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace litehtml {
class document;
} // namespace litehtml

namespace platform::web {

class WebDocumentContainer;

// Shows one page: its markup goes through WebMarkupFilter, is laid out by litehtml to the
// view's width (again whenever the width changes or a picture arrives) and is drawn with
// Cairo and Pango at the device's scale, so text stays sharp on a 2x screen. The page
// scrolls as a scroll view does (drags and the wheel). A tap on a link is handed to
// linkHandler with the address resolved against the page's; the view never navigates by
// itself. Pictures come through the image loader (web addresses) or, for a page read from
// a local folder, from files inside that folder; one that fails leaves its box empty.
// Main thread only.
class WebPageView : public ui::ScrollView {
public:
    explicit WebPageView(ui::Rect frame = {});
    ~WebPageView() override;

    // Shows markup, resolving its addresses against baseURL. An empty markup shows nothing.
    void setContent(const std::string& markup, const std::string& baseURL);
    void clear() { setContent({}, {}); }
    const std::string& baseURL() const;
    // The page's <title>.
    const std::string& pageTitle() const;
    bool hasDocument() const { return static_cast<bool>(m_document); }
    // The height of the laid-out page (0 without one).
    int documentHeight() const;

    void setImageLoader(std::shared_ptr<WebImageLoader> loader) { m_imageLoader = std::move(loader); }
    void setLinkHandler(std::function<void(const std::string& url)> handler) { m_linkHandler = std::move(handler); }
    void setMarkupLimits(const WebMarkupFilter::Limits& limits) { m_limits = limits; }

    // Scrolls to the element a fragment names (id, or a link's name); false when none.
    bool scrollToFragment(const std::string& fragment);
    // Lays the page out now if the width changed or pictures arrived (the layout pass
    // does it otherwise).
    void relayoutIfNeeded();

    void layoutSubviews() override;
    void draw(ui::GraphicsContext&, ui::Rect dirty) const override;
    void touchesBegan(const ui::Touch&) override;
    void touchesEnded(const ui::Touch&) override;
    void touchesCancelled(const ui::Touch&) override;

private:
    void requestImage(const std::string& url);
    void imageArrived(std::uint64_t generation, const std::string& url, ui::Image::Pointer);
    void anchorClicked(const std::string& href);

    std::unique_ptr<WebDocumentContainer> m_container;
    std::shared_ptr<litehtml::document> m_document;
    std::shared_ptr<WebImageLoader> m_imageLoader;
    std::function<void(const std::string&)> m_linkHandler;
    WebMarkupFilter::Limits m_limits;
    std::string m_localFolder; // a local page's folder, from which its pictures may come
    std::uint64_t m_generation { 0 };
    int m_renderedWidth { -1 };
    bool m_needsRender { false };
    bool m_pressed { false };
};

} // namespace platform::web
