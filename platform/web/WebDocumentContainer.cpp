/*
 * Answers litehtml's layout and paint callbacks for one page. Fonts are Pango descriptions and
 * layouts owned by m_fonts and handed to litehtml as raw pointers, and every draw call casts its
 * hdc back to a cairo_t. Pictures arrive in two steps: load_image records each resolved address
 * once in m_images as a null entry and tells the request handler, and setImage later fills only
 * addresses recorded that way, which imageFor then finds for sizing and painting. Clips are a
 * stack that set_clip pushes and del_clip pops, and each draw call intersects all of them inside
 * its own cairo_save and cairo_restore. Addresses resolve against m_baseURL.
 */
#include "platform/web/WebDocumentContainer.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Screen.h"
#include "platform/web/WebView.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform::web {

namespace {

// CSS's generic families and the faces installed for them; other names go to fontconfig
// as they are (it knows the common ones' metric-compatible stand-ins).
std::string pageFontFamilies(const char* faceName)
{
    // Splits the CSS family list on commas, strips quotes and surrounding whitespace, and maps
    // generic names to installed faces. For example "'Helvetica Neue', serif" gives "Helvetica
    // Neue,Liberation Serif,Liberation Sans".
    std::string families;
    std::string list = faceName ? faceName : "";
    std::size_t start = 0;
    // Uses "<=" rather than "<" so the piece after the last comma is still read. A null or empty
    // list yields one empty piece, which is skipped, so the result is just "Liberation Sans".
    while (start <= list.size()) {
        auto comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        std::string name = list.substr(start, comma - start);
        start = comma + 1;
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '\''; }), name.end());
        const auto first = name.find_first_not_of(" \t\n");
        const auto last = name.find_last_not_of(" \t\n");
        // A piece that is only quotes or whitespace, such as the one between the commas in "a,,b",
        // adds nothing.
        if (first == std::string::npos)
            continue;
        name = name.substr(first, last - first + 1);
        if (name == "serif")
            name = "Liberation Serif";
        else if (name == "sans-serif" || name == "system-ui")
            name = "Liberation Sans";
        else if (name == "monospace")
            name = "Liberation Mono";
        if (!families.empty())
            families += ',';
        families += name;
    }
    // Liberation Sans always ends the list, so fontconfig has a final face when none of the named
    // ones is installed.
    if (!families.empty())
        families += ',';
    return families + "Liberation Sans";
}

// Rounds up, so a width or metric is never reported smaller than Pango measured. For example, 1025
// units with a PANGO_SCALE of 1024 gives 2 pixels.
int pangoToPixels(int units) { return static_cast<int>(std::ceil(double(units) / PANGO_SCALE)); }

void pageSetColor(cairo_t* cr, const litehtml::web_color& color)
{
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
}

// A rectangle with elliptic corners (CSS radii, each clamped to half the box).
void pageRoundedPath(cairo_t* cr, const litehtml::position& box, const litehtml::border_radiuses& r)
{
    const double x = box.x;
    const double y = box.y;
    const double w = box.width;
    const double h = box.height;
    // Draws one quarter-ellipse by scaling a unit circle, or returns false for a zero radius so
    // the caller draws a square corner instead.
    auto corner = [&](double cx, double cy, double rx, double ry, double from, double to) {
        rx = std::min(rx, w / 2);
        ry = std::min(ry, h / 2);
        if (rx <= 0 || ry <= 0)
            return false;
        // The path is recorded in device space as it is drawn, so restoring the scale afterwards
        // keeps the elliptic arc while later segments are drawn unscaled.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
        return true;
    };
    // Begins a new sub-path so no line joins this outline to anything already on the path. This
    // matters because draw_borders adds an outer and an inner outline one after the other.
    cairo_new_sub_path(cr);
    const double tlx = std::min<double>(r.top_left_x, w / 2), tly = std::min<double>(r.top_left_y, h / 2);
    const double trx = std::min<double>(r.top_right_x, w / 2), try_ = std::min<double>(r.top_right_y, h / 2);
    const double brx = std::min<double>(r.bottom_right_x, w / 2), bry = std::min<double>(r.bottom_right_y, h / 2);
    const double blx = std::min<double>(r.bottom_left_x, w / 2), bly = std::min<double>(r.bottom_left_y, h / 2);
    // The corners are drawn clockwise from the top right, each arc continuing from the last.
    // close_path then draws the top edge back to where the first arc began.
    if (!corner(x + w - trx, y + try_, trx, try_, -M_PI / 2, 0))
        cairo_line_to(cr, x + w, y);
    if (!corner(x + w - brx, y + h - bry, brx, bry, 0, M_PI / 2))
        cairo_line_to(cr, x + w, y + h);
    if (!corner(x + blx, y + h - bly, blx, bly, M_PI / 2, M_PI))
        cairo_line_to(cr, x, y + h);
    if (!corner(x + tlx, y + tly, tlx, tly, M_PI, 3 * M_PI / 2))
        cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

// Decides between a rounded path and a plain rectangle, and looks only at the horizontal radii.
bool pageHasRadius(const litehtml::border_radiuses& r)
{
    return r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_left_x > 0 || r.bottom_right_x > 0;
}

std::string pageRoman(int number, bool upper)
{
    static const std::pair<int, const char*> table[] = { { 1000, "m" }, { 900, "cm" }, { 500, "d" }, { 400, "cd" }, { 100, "c" }, { 90, "xc" },
        { 50, "l" }, { 40, "xl" }, { 10, "x" }, { 9, "ix" }, { 5, "v" }, { 4, "iv" }, { 1, "i" } };
    // Values outside 1 to 3999 fall back to decimal digits, for example 0 gives "0" and 4000 gives
    // "4000".
    if (number <= 0 || number >= 4000)
        return std::to_string(number);
    std::string text;
    // Works greedily from the largest value down, so 1994 becomes "m" + "cm" + "xc" + "iv" =
    // "mcmxciv".
    for (const auto& [value, digits] : table) {
        while (number >= value) {
            text += digits;
            number -= value;
        }
    }
    // Shifting each letter from 'a' to 'A' works because the table holds only lowercase letters.
    if (upper)
        std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(c - 'a' + 'A'); });
    return text;
}

std::string pageAlphabetic(int number, char first)
{
    if (number <= 0)
        return std::to_string(number);
    std::string text;
    // Counts in base 26 with no zero digit: 1 is "a", 26 is "z", and 27 becomes "aa" because 26 %
    // 26 gives 'a' with 1 carried, and that 1 becomes a second 'a'.
    while (number > 0) {
        --number;
        text.insert(text.begin(), static_cast<char>(first + number % 26));
        number /= 26;
    }
    return text;
}

} // namespace

// A font handle: litehtml holds a raw pointer to one of these, while m_fonts owns it.
struct WebDocumentContainer::PageFont {
    PangoFontDescription* description { nullptr };
    // One layout per font, whose text is replaced on every measure or draw. Text set by a call is
    // therefore gone after the next one.
    PangoLayout* layout { nullptr };
    // The litehtml decoration bits, which draw_text reads when it draws underline, line-through
    // and overline.
    unsigned decoration { 0 };
    int ascent { 0 };
    int descent { 0 };
    int underlinePosition { 0 };
    int underlineThickness { 1 };

    ~PageFont()
    {
        if (layout)
            g_object_unref(layout);
        if (description)
            pango_font_description_free(description);
    }
};

WebDocumentContainer::WebDocumentContainer() = default;
WebDocumentContainer::~WebDocumentContainer() = default;

void WebDocumentContainer::setViewportSize(int width, int height)
{
    m_viewportWidth = width;
    m_viewportHeight = height;
}

std::string WebDocumentContainer::resolve(const char* src, const char* base) const
{
    if (!src || !*src)
        return {};
    const std::string from = base && *base ? WebView::resolveURL(m_baseURL, base) : m_baseURL;
    return WebView::resolveURL(from.empty() ? m_baseURL : from, src);
}

void WebDocumentContainer::setImage(const std::string& url, ui::Image::Pointer image)
{
    if (auto it = m_images.find(url); it != m_images.end())
        it->second = std::move(image);
}

void WebDocumentContainer::clearImages() { m_images.clear(); }

const ui::Image* WebDocumentContainer::imageFor(const std::string& src, const std::string& base) const
{
    if (src.empty())
        return nullptr;
    const auto it = m_images.find(resolve(src.c_str(), base.c_str()));
    return it == m_images.end() ? nullptr : it->second.get();
}

litehtml::uint_ptr WebDocumentContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
    unsigned int decoration, litehtml::font_metrics* fm)
{
    // Each call makes a new handle, even when the arguments match an existing font.
    auto font = std::make_unique<PageFont>();
    font->description = pango_font_description_new();
    pango_font_description_set_family(font->description, pageFontFamilies(faceName).c_str());
    // Limits the weight to the range CSS numeric weights use before casting it to PangoWeight.
    pango_font_description_set_weight(font->description, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
    pango_font_description_set_style(font->description, italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is in device units scaled by PANGO_SCALE, so a 16 px font becomes 16 ×
    // PANGO_SCALE.
    pango_font_description_set_absolute_size(font->description, std::clamp(size, 1, kMaximumFontSize) * double(PANGO_SCALE));
    font->decoration = decoration;
    font->layout = pango_layout_new(ui::GraphicsContext::sharedTextContext());
    pango_layout_set_font_description(font->layout, font->description);

    PangoFontMetrics* metrics = pango_context_get_metrics(ui::GraphicsContext::sharedTextContext(), font->description, nullptr);
    font->ascent = pangoToPixels(pango_font_metrics_get_ascent(metrics));
    font->descent = pangoToPixels(pango_font_metrics_get_descent(metrics));
    // Pango measures the underline position upward from the baseline, usually as a negative value,
    // so negating it gives the distance below the baseline. The position and the thickness are
    // each kept at one pixel or more.
    font->underlinePosition = std::max(1, pangoToPixels(-pango_font_metrics_get_underline_position(metrics)));
    font->underlineThickness = std::max(1, pangoToPixels(pango_font_metrics_get_underline_thickness(metrics)));
    pango_font_metrics_unref(metrics);

    if (fm) {
        fm->ascent = font->ascent;
        fm->descent = font->descent;
        fm->height = font->ascent + font->descent;
        // The x-height is taken as the ink height of a drawn "x", at least one pixel. The text set
        // here is overwritten by the next measure or draw.
        pango_layout_set_text(font->layout, "x", 1);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(font->layout, &ink, nullptr);
        fm->x_height = std::max(1, ink.height);
        // Set whenever the font has any decoration bit.
        fm->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    m_fonts.push_back(std::move(font));
    // The handle is the address of the object inside its unique_ptr. It stays valid until
    // delete_font, because moving the pointer into the vector does not move the object.
    return reinterpret_cast<litehtml::uint_ptr>(m_fonts.back().get());
}

void WebDocumentContainer::delete_font(litehtml::uint_ptr hFont)
{
    // Removes the handle whose address matches, which also frees its layout and description. An
    // unknown handle removes nothing.
    std::erase_if(m_fonts, [hFont](const std::unique_ptr<PageFont>& font) { return reinterpret_cast<litehtml::uint_ptr>(font.get()) == hFont; });
}

int WebDocumentContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont)
{
    auto* font = reinterpret_cast<PageFont*>(hFont);
    if (!font || !text || !*text)
        return 0;
    // The logical extents include the advance of trailing spaces, which ink extents would leave
    // out.
    pango_layout_set_text(font->layout, text, -1);
    PangoRectangle logical;
    pango_layout_get_extents(font->layout, nullptr, &logical);
    return pangoToPixels(logical.width);
}

void WebDocumentContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont, litehtml::web_color color,
    const litehtml::position& pos)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    auto* font = reinterpret_cast<PageFont*>(hFont);
    if (!cr || !font || !text || !*text || color.alpha == 0)
        return;
    pango_layout_set_text(font->layout, text, -1);
    // The layout's own baseline, in pixels, measured from the top of the layout.
    const double baseline = double(pango_layout_get_baseline(font->layout)) / PANGO_SCALE;
    cairo_save(cr);
    applyClips(cr);
    pageSetColor(cr, color);
    // Moves the layout so its baseline falls at pos.y plus the ascent reported to litehtml. For
    // example, with an ascent of 15 and a layout baseline of 14.5, the layout starts 0.5 px below
    // pos.y.
    const double top = pos.y + font->ascent - baseline;
    cairo_move_to(cr, pos.x, top);
    pango_cairo_show_layout(cr, font->layout);
    if (font->decoration != litehtml::font_decoration_none) {
        PangoRectangle logical;
        pango_layout_get_extents(font->layout, nullptr, &logical);
        const double width = double(logical.width) / PANGO_SCALE;
        const double thickness = font->underlineThickness;
        auto line = [&](double y) {
            cairo_rectangle(cr, pos.x, y, width, thickness);
            cairo_fill(cr);
        };
        // Every decoration is measured from this baseline: an underline is centred on
        // underlinePosition below it, a line-through sits 30% of the ascent above it, and an
        // overline sits at the top of the box.
        const double base = pos.y + font->ascent;
        if (font->decoration & litehtml::font_decoration_underline)
            line(base + font->underlinePosition - thickness / 2);
        if (font->decoration & litehtml::font_decoration_linethrough)
            line(base - font->ascent * 0.3);
        if (font->decoration & litehtml::font_decoration_overline)
            line(pos.y);
    }
    cairo_restore(cr);
}

// Converts at 96 px per 72 pt, so 12 pt becomes 16 px.
int WebDocumentContainer::pt_to_px(int pt) const { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }

int WebDocumentContainer::get_default_font_size() const { return 16; }

const litehtml::tchar_t* WebDocumentContainer::get_default_font_name() const { return "Liberation Sans"; }

void WebDocumentContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr)
        return;
    cairo_save(cr);
    applyClips(cr);
    const litehtml::position& p = marker.pos;
    // An image marker draws nothing at all until its picture has arrived. The switch below does
    // not run for it.
    if (!marker.image.empty()) {
        if (const ui::Image* image = imageFor(marker.image, marker.baseurl ? marker.baseurl : "")) {
            cairo_translate(cr, p.x, p.y);
            // Stretches the picture to the marker box, whatever the picture's own size.
            cairo_scale(cr, double(p.width) / image->pixelWidth(), double(p.height) / image->pixelHeight());
            cairo_set_source_surface(cr, image->surface(), 0, 0);
            cairo_paint(cr);
        }
        cairo_restore(cr);
        return;
    }
    pageSetColor(cr, marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        break;
    case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(0.5, p.width / 2.0 - 0.5), 0, 2 * M_PI);
        cairo_stroke(cr);
        break;
    case litehtml::list_style_type_disc:
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
    default: {
        // Numbered kinds: the number and a full stop, right-aligned before the item.
        std::string text;
        switch (marker.marker_type) {
        case litehtml::list_style_type_lower_roman:
            text = pageRoman(marker.index, false);
            break;
        case litehtml::list_style_type_upper_roman:
            text = pageRoman(marker.index, true);
            break;
        case litehtml::list_style_type_lower_alpha:
        case litehtml::list_style_type_lower_latin:
            text = pageAlphabetic(marker.index, 'a');
            break;
        case litehtml::list_style_type_upper_alpha:
        case litehtml::list_style_type_upper_latin:
            text = pageAlphabetic(marker.index, 'A');
            break;
        case litehtml::list_style_type_decimal_leading_zero:
            // Pads only 0 to 9, so 7 gives "07", while 12 and -3 stay as they are.
            text = (marker.index >= 0 && marker.index < 10 ? "0" : "") + std::to_string(marker.index);
            break;
        default:
            text = std::to_string(marker.index);
        }
        text += '.';
        // The state is restored before drawing the text because draw_text does its own save and
        // clip. Leaving it in place would apply the clip stack twice and let the saves nest.
        cairo_restore(cr);
        if (!marker.font)
            return;
        const int width = text_width(text.c_str(), marker.font);
        auto* font = reinterpret_cast<PageFont*>(marker.font);
        litehtml::position at = p;
        // Right-aligns the text against the marker box's right edge. For example, a box ending at
        // x 40 with a 14 px "iii." starts the text at x 26.
        at.x = p.x + p.width - width;
        // The marker box is centred on the first line's x-height; the text sits on its baseline.
        at.y = p.y + p.height / 2 - (font->ascent + font->descent) / 2;
        draw_text(hdc, text.c_str(), marker.font, marker.color, at);
        return;
    }
    }
    cairo_restore(cr);
}

void WebDocumentContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    const std::string url = resolve(src, baseurl);
    // Skips empty addresses, repeated addresses, and any request beyond kMaximumImages. The
    // handler therefore hears each address at most once per page.
    if (url.empty() || m_images.count(url) || static_cast<int>(m_images.size()) >= kMaximumImages)
        return;
    // The null entry marks the address as requested. setImage fills only addresses that have such
    // an entry.
    m_images.emplace(url, nullptr);
    if (m_requestImage)
        m_requestImage(url);
}

void WebDocumentContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz)
{
    // Reports 0 by 0 until the picture has arrived.
    const ui::Image* image = imageFor(src ? src : "", baseurl ? baseurl : "");
    // A picture is as many CSS pixels as it has pixels, whatever scale it was decoded at.
    sz.width = image ? image->pixelWidth() : 0;
    sz.height = image ? image->pixelHeight() : 0;
}

void WebDocumentContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr)
        return;
    cairo_save(cr);
    applyClips(cr);
    // Clips first to the clip box litehtml gives, and then, if the box has rounded corners, to the
    // rounded border box.
    cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
    cairo_clip(cr);
    if (pageHasRadius(bg.border_radius)) {
        pageRoundedPath(cr, bg.border_box, bg.border_radius);
        cairo_clip(cr);
    }
    // A colour fills everything the clips allow, and any image is painted on top of it.
    if (bg.color.alpha > 0) {
        pageSetColor(cr, bg.color);
        cairo_paint(cr);
    }
    const ui::Image* image = imageFor(bg.image, bg.baseurl);
    if (image && bg.image_size.width > 0 && bg.image_size.height > 0) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->surface());
        cairo_matrix_t matrix;
        // A pattern matrix maps user space to picture pixels. Scaling by the picture's pixel size
        // over image_size draws it at image_size: a 200 px wide picture in a 100 px image_size is
        // halved.
        cairo_matrix_init_scale(&matrix, double(image->pixelWidth()) / bg.image_size.width, double(image->pixelHeight()) / bg.image_size.height);
        // Translating after the scale subtracts the position first, so the picture's origin lands
        // at (position_x, position_y).
        cairo_matrix_translate(&matrix, -bg.position_x, -bg.position_y);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        const litehtml::position& box = bg.clip_box;
        switch (bg.repeat) {
        case litehtml::background_repeat_repeat:
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_rectangle(cr, box.x, box.y, box.width, box.height);
            break;
        case litehtml::background_repeat_repeat_x:
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_rectangle(cr, box.x, bg.position_y, box.width, bg.image_size.height);
            break;
        case litehtml::background_repeat_repeat_y:
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_rectangle(cr, bg.position_x, box.y, bg.image_size.width, box.height);
            break;
        case litehtml::background_repeat_no_repeat:
            // Pad makes smoothing at the rectangle's edges read the picture's own edge pixels
            // rather than transparency.
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
            cairo_rectangle(cr, bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height);
            break;
        }
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void WebDocumentContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box, bool)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (!cr)
        return;
    auto visible = [](const litehtml::border& b) {
        return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden && b.color.alpha > 0;
    };
    const bool top = visible(borders.top);
    const bool right = visible(borders.right);
    const bool bottom = visible(borders.bottom);
    const bool left = visible(borders.left);
    if (!top && !right && !bottom && !left)
        return;
    cairo_save(cr);
    applyClips(cr);
    const double x = box.x;
    const double y = box.y;
    const double w = box.width;
    const double h = box.height;
    const auto sameColour = [](const litehtml::border& a, const litehtml::border& b) {
        return a.color.red == b.color.red && a.color.green == b.color.green && a.color.blue == b.color.blue && a.color.alpha == b.color.alpha;
    };
    // A hidden side counts as zero width, so its neighbours meet the outer edge and the inner box
    // does not shrink on that side.
    const double lw = left ? borders.left.width : 0;
    const double rw = right ? borders.right.width : 0;
    const double tw = top ? borders.top.width : 0;
    const double bw = bottom ? borders.bottom.width : 0;
    // Sides of one colour, none dotted or dashed, are one ring (the outer shape less the
    // inner one): no seams of half-covered pixels where they meet.
    const litehtml::border* first = top ? &borders.top : right ? &borders.right : bottom ? &borders.bottom : &borders.left;
    // The ring is used only when every visible side matches the first visible one in colour and
    // none is dotted or dashed.
    bool oneRing = true;
    for (const auto* b : { &borders.top, &borders.right, &borders.bottom, &borders.left }) {
        if (!visible(*b))
            continue;
        oneRing = oneRing && sameColour(*b, *first) && b->style != litehtml::border_style_dotted && b->style != litehtml::border_style_dashed;
    }
    if (oneRing) {
        pageSetColor(cr, first->color);
        pageRoundedPath(cr, box, borders.radius);
        // Inner corner radii shrink by the width of the adjacent side, never below zero. For
        // example, a radius of 10 with a left width of 3 and a top width of 2 gives an inner
        // top-left corner of 7 by 8.
        litehtml::border_radiuses inner = borders.radius;
        inner.top_left_x = std::max(0, inner.top_left_x - static_cast<int>(lw));
        inner.bottom_left_x = std::max(0, inner.bottom_left_x - static_cast<int>(lw));
        inner.top_right_x = std::max(0, inner.top_right_x - static_cast<int>(rw));
        inner.bottom_right_x = std::max(0, inner.bottom_right_x - static_cast<int>(rw));
        inner.top_left_y = std::max(0, inner.top_left_y - static_cast<int>(tw));
        inner.top_right_y = std::max(0, inner.top_right_y - static_cast<int>(tw));
        inner.bottom_left_y = std::max(0, inner.bottom_left_y - static_cast<int>(bw));
        inner.bottom_right_y = std::max(0, inner.bottom_right_y - static_cast<int>(bw));
        const litehtml::position innerBox(box.x + static_cast<int>(lw), box.y + static_cast<int>(tw), std::max(0, box.width - static_cast<int>(lw + rw)),
            std::max(0, box.height - static_cast<int>(tw + bw)));
        pageRoundedPath(cr, innerBox, inner);
        // Even-odd filling leaves out the area inside the inner outline, so only the band between
        // the two outlines is painted.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    // Each side a trapezoid meeting its neighbours on the diagonals; dotted and dashed
    // sides are a dashed line along the side's middle.
    auto side = [&](const litehtml::border& b, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                    double lineX0, double lineY0, double lineX1, double lineY1) {
        pageSetColor(cr, b.color);
        if (b.style == litehtml::border_style_dotted || b.style == litehtml::border_style_dashed) {
            // A single dash length means equal on and off lengths: the side's width for dotted,
            // three times it for dashed.
            const double dash = b.style == litehtml::border_style_dotted ? b.width : b.width * 3;
            cairo_set_dash(cr, &dash, 1, 0);
            cairo_set_line_width(cr, b.width);
            cairo_move_to(cr, lineX0, lineY0);
            cairo_line_to(cr, lineX1, lineY1);
            cairo_stroke(cr);
            // The dash is cleared so the next side, drawn under the same save, starts solid.
            cairo_set_dash(cr, nullptr, 0, 0);
            return;
        }
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_line_to(cr, x3, y3);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    // Each trapezoid runs from the two outer corners to the inner corners set in by the
    // neighbouring widths. The dashed line runs along the middle of the side, half its width in
    // from the edge.
    if (top)
        side(borders.top, x, y, x + w, y, x + w - rw, y + tw, x + lw, y + tw, x, y + tw / 2, x + w, y + tw / 2);
    if (right)
        side(borders.right, x + w, y, x + w, y + h, x + w - rw, y + h - bw, x + w - rw, y + tw, x + w - rw / 2, y, x + w - rw / 2, y + h);
    if (bottom)
        side(borders.bottom, x, y + h, x + w, y + h, x + w - rw, y + h - bw, x + lw, y + h - bw, x, y + h - bw / 2, x + w, y + h - bw / 2);
    if (left)
        side(borders.left, x, y, x + lw, y + tw, x + lw, y + h - bw, x, y + h, x + lw / 2, y, x + lw / 2, y + h);
    cairo_restore(cr);
}

void WebDocumentContainer::set_caption(const litehtml::tchar_t* caption) { m_caption = caption ? caption : ""; }

void WebDocumentContainer::set_base_url(const litehtml::tchar_t* base_url)
{
    // A page may move its base only to another web address.
    if (!base_url)
        return;
    // Resolves against the current base, so a relative base moves within the same site. rfind with
    // position 0 is a prefix test, and any other scheme leaves the base unchanged.
    const std::string resolved = WebView::resolveURL(m_baseURL, base_url);
    if (resolved.rfind("http://", 0) == 0 || resolved.rfind("https://", 0) == 0)
        m_baseURL = resolved;
}

void WebDocumentContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}

void WebDocumentContainer::on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr&)
{
    // The address is passed on as it is, not resolved against the base.
    if (url && m_anchorClicked)
        m_anchorClicked(url);
}

void WebDocumentContainer::set_cursor(const litehtml::tchar_t*) {}

void WebDocumentContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    if (text.empty())
        return;
    gchar* changed = nullptr;
    switch (tt) {
    case litehtml::text_transform_uppercase:
        // GLib case mapping works on UTF-8 and may change the byte length, for example when one
        // character maps to several.
        changed = g_utf8_strup(text.c_str(), static_cast<gssize>(text.size()));
        break;
    case litehtml::text_transform_lowercase:
        changed = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
        break;
    case litehtml::text_transform_capitalize: {
        // Only the first character of the whole string is uppercased, and its byte length is found
        // first. For example, "élan" gives "Élan" because "é" takes two bytes.
        const gchar* second = g_utf8_next_char(text.c_str());
        const auto firstLength = static_cast<gssize>(second - text.c_str());
        gchar* first = g_utf8_strup(text.c_str(), firstLength);
        text = std::string(first) + text.substr(static_cast<std::size_t>(firstLength));
        g_free(first);
        return;
    }
    default:
        return;
    }
    if (changed) {
        text = changed;
        g_free(changed);
    }
}

// Style sheets from elsewhere are not fetched: a page shows with its own styles.
void WebDocumentContainer::import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) {}

void WebDocumentContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x, bool valid_y)
{
    litehtml::position box = pos;
    // 1 << 29 doubled is still within int, so an unbounded axis spans -2^29 to 2^29 without
    // overflowing.
    constexpr int kUnbounded = 1 << 29;
    if (!valid_x) {
        box.x = -kUnbounded;
        box.width = 2 * kUnbounded;
    }
    if (!valid_y) {
        box.y = -kUnbounded;
        box.height = 2 * kUnbounded;
    }
    // Clips nest: applyClips intersects every entry, from the oldest to the newest.
    m_clips.push_back({ box, radius });
}

void WebDocumentContainer::del_clip()
{
    // A pop with nothing left on the stack is ignored.
    if (!m_clips.empty())
        m_clips.pop_back();
}

void WebDocumentContainer::applyClips(cairo_t* cr) const
{
    // cairo_clip lasts until the caller's cairo_restore, so every caller saves first.
    for (const Clip& clip : m_clips) {
        if (pageHasRadius(clip.radius))
            pageRoundedPath(cr, clip.box, clip.radius);
        else
            cairo_rectangle(cr, clip.box.x, clip.box.y, clip.box.width, clip.box.height);
        cairo_clip(cr);
    }
}

void WebDocumentContainer::get_client_rect(litehtml::position& client) const { client = litehtml::position(0, 0, m_viewportWidth, m_viewportHeight); }

std::shared_ptr<litehtml::element> WebDocumentContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
    const std::shared_ptr<litehtml::document>&)
{
    // Returning null creates no element of this container's own for any tag.
    return nullptr;
}

void WebDocumentContainer::get_media_features(litehtml::media_features& media) const
{
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    media.type = litehtml::media_type_screen;
    media.width = m_viewportWidth;
    media.height = m_viewportHeight;
    media.device_width = static_cast<int>(screen.width());
    media.device_height = static_cast<int>(screen.height());
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    // Reports the screen's scale times 96 dpi, so a scale of 2 reports 192.
    media.resolution = static_cast<int>(96 * ui::Screen::mainScreen().scale());
}

void WebDocumentContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    // Always English with no culture, whatever the page declares.
    language = "en";
    culture = "";
}

} // namespace platform::web
