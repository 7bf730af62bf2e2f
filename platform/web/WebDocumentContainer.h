#pragma once

#include "platform/ui/Image.h"

#include <litehtml/litehtml.h>
#include <pango/pango.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::web {

// litehtml's view of our drawing: fonts and text through Pango, boxes, borders, list
// markers and pictures through Cairo (the hdc litehtml passes back is the cairo_t being
// drawn on, in CSS pixels, which are our points), and the page's requests (pictures to
// load, links followed) handed to whoever owns the document. Runs no scripts and loads
// no style sheets of its own. Main thread only.
class WebDocumentContainer final : public litehtml::document_container {
public:
    // A font size from a page is clamped to this many pixels: the glyph cache draws each
    // size it is asked for.
    static constexpr int kMaximumFontSize = 400;
    // Pictures one page may ask for.
    static constexpr int kMaximumImages = 300;

    WebDocumentContainer();
    ~WebDocumentContainer();
    WebDocumentContainer(const WebDocumentContainer&) = delete;
    WebDocumentContainer& operator=(const WebDocumentContainer&) = delete;

    // The page's address, against which its links and pictures resolve.
    const std::string& baseURL() const { return m_baseURL; }
    void setBaseURL(std::string url) { m_baseURL = std::move(url); }
    void setViewportSize(int width, int height);
    const std::string& caption() const { return m_caption; }

    // Told the resolved address of each picture the page asks for, once.
    void setImageRequestHandler(std::function<void(const std::string& url)> handler) { m_requestImage = std::move(handler); }
    // Told the page's address of a link that was clicked (as written in the page).
    void setAnchorHandler(std::function<void(const std::string& href)> handler) { m_anchorClicked = std::move(handler); }
    // A picture arrived for an address the page asked for.
    void setImage(const std::string& url, ui::Image::Pointer);
    // Forgets the pictures (a new page).
    void clearImages();
    int imagesRequested() const { return static_cast<int>(m_images.size()); }

    std::string resolve(const char* src, const char* base) const;

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
        unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
        const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct PageFont;
    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radius;
    };
    void applyClips(cairo_t*) const;
    const ui::Image* imageFor(const std::string& src, const std::string& base) const;

    std::vector<std::unique_ptr<PageFont>> m_fonts;
    std::map<std::string, ui::Image::Pointer> m_images; // requested; null until it arrives
    std::vector<Clip> m_clips;
    std::string m_baseURL;
    std::string m_caption;
    int m_viewportWidth { 0 };
    int m_viewportHeight { 0 };
    std::function<void(const std::string&)> m_requestImage;
    std::function<void(const std::string&)> m_anchorClicked;
};

} // namespace platform::web
