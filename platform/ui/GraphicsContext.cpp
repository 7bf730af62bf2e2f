/*
 * Cairo and Pango drawing for views, plus text measurement and caret and selection geometry for
 * editing. Every text call goes through layoutFor, which builds Pango layouts on one shared
 * unhinted context and caches them by text, font, width, line limit, alignment and break mode.
 * Drawing, measuring and editing therefore reuse the same layout objects, and a caret position
 * matches the drawn glyphs. The layout and font caches are process-wide statics with no locking.
 */
#include "platform/ui/GraphicsContext.h"

#include "platform/ui/VectorImage.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace platform::ui {

namespace {

struct GObjectUnref {
    // Deleter so unique_ptr releases Pango layouts with a GObject unref instead of delete.
    void operator()(void* object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// One Pango context for every layout: measuring and drawing then agree, and layouts
// can be kept between frames. Metrics are unhinted so text measures the same at every
// device scale.
PangoContext* sharedContext()
{
    // Built once on first use; the context is never freed.
    static PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* c = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(c, options);
        cairo_font_options_destroy(options);
        return c;
    }();
    return context;
}

struct LayoutKey {
    std::string text;
    std::string font;
    // Width in 1/64-point steps, so widths that round the same share a layout: 100.004 gives
    // lround(6400.256) = 6400.
    int width;
    int lines;
    int alignment;
    int lineBreak;
    bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const
    {
        std::size_t h = std::hash<std::string>()(k.text);
        // Mixes the font hash into the text hash with the golden-ratio constant and shifts, so
        // equal texts in different fonts spread apart.
        h ^= std::hash<std::string>()(k.font) + 0x9e3779b9 + (h << 6) + (h >> 2);
        h ^= std::hash<int>()(k.width * 131 + k.lines * 17 + k.alignment * 5 + k.lineBreak);
        return h;
    }
};

// Past this many layouts the whole cache is dropped. A PangoLayout pointer returned earlier stays
// valid only until that clear or clearTextCache.
constexpr std::size_t kLayoutCacheLimit = 2048;
std::unordered_map<LayoutKey, LayoutPtr, LayoutKeyHash>& layoutCache()
{
    static std::unordered_map<LayoutKey, LayoutPtr, LayoutKeyHash> cache;
    return cache;
}

std::unordered_map<std::string, PangoFontDescription*>& fontCache()
{
    // Descriptions are never evicted or freed; one per distinct font string lives for the whole
    // process.
    static std::unordered_map<std::string, PangoFontDescription*> cache;
    return cache;
}

const PangoFontDescription* descriptionFor(const Font& font)
{
    auto& cache = fontCache();
    const std::string key = font.pangoDescription();
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family().c_str());
    pango_font_description_set_weight(description, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Absolute size makes the point size a size in user-space units rather than typographic
    // points.
    pango_font_description_set_absolute_size(description, font.pointSize() * PANGO_SCALE);
    cache.emplace(key, description);
    return description;
}

PangoLayout* layoutFor(const std::string& text, const Font& font, double maxWidth, int lines, TextAlignment alignment, LineBreakMode mode)
{
    // The font is keyed by its description string, so fonts that print the same share layouts.
    LayoutKey key { text, font.pangoDescription(), static_cast<int>(std::lround(maxWidth * 64)), lines, static_cast<int>(alignment), static_cast<int>(mode) };
    auto& cache = layoutCache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second.get();
    // A miss that finds the cache full clears it before inserting, so the cache never exceeds the
    // limit.
    if (cache.size() >= kLayoutCacheLimit)
        cache.clear();
    PangoLayout* layout = pango_layout_new(sharedContext());
    pango_layout_set_font_description(layout, descriptionFor(font));
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
    // With no positive width Pango gets no wrap width, so each paragraph stays on one line and
    // ellipsizing has no width to cut to.
    if (maxWidth > 0)
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
    switch (mode) {
    case LineBreakMode::WordWrap:
    // Clip wraps like WordWrap; any cutting off comes from the line limit and the caller's clip.
    case LineBreakMode::Clip:
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        break;
    case LineBreakMode::CharWrap:
        pango_layout_set_wrap(layout, PANGO_WRAP_CHAR);
        break;
    case LineBreakMode::HeadTruncation:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START);
        break;
    case LineBreakMode::MiddleTruncation:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
        break;
    case LineBreakMode::TailTruncation:
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        break;
    }
    if (maxWidth > 0 && lines > 0)
        pango_layout_set_height(layout, -lines);
    else if (maxWidth > 0 && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap && mode != LineBreakMode::Clip && lines == 1)
        pango_layout_set_height(layout, -1);
    // Any alignment other than Center or Right lays out left-aligned.
    pango_layout_set_alignment(layout, alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER : alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
    PangoLayout* result = layout;
    cache.emplace(std::move(key), LayoutPtr(layout));
    return result;
}

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

} // namespace

PangoContext* GraphicsContext::sharedTextContext() { return sharedContext(); }

void GraphicsContext::fillRect(Rect r, Color c) const
{
    // A fully transparent fill draws nothing and leaves the current path untouched.
    if (c.isClear())
        return;
    setColor(m_cr, c);
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(m_cr);
}

void GraphicsContext::strokeRect(Rect r, Color c, double lineWidth) const
{
    setColor(m_cr, c);
    cairo_set_line_width(m_cr, lineWidth);
    // The path is inset by half the line width, so the stroke lies wholly inside r: a 10×10
    // rectangle with width 2 strokes a path at 1,1 of size 8×8, covering 0 to 10.
    cairo_rectangle(m_cr, r.x() + lineWidth / 2, r.y() + lineWidth / 2, r.width() - lineWidth, r.height() - lineWidth);
    cairo_stroke(m_cr);
}

void GraphicsContext::addRoundedRectPath(Rect r, double radius) const
{
    // The radius is clamped to half the shorter side, so a 20×10 rectangle with radius 8 gets
    // radius 5, and its short ends form full semicircles.
    radius = std::min({ radius, r.width() / 2, r.height() / 2 });
    if (radius <= 0) {
        cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    // Starting a sub-path keeps cairo from joining the first arc to the current point with a
    // straight line.
    cairo_new_sub_path(m_cr);
    // Corners go clockwise on screen from the top right; each arc ends where the next edge begins,
    // so the arcs alone trace the edges.
    cairo_arc(m_cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(m_cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(m_cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(m_cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
}

void GraphicsContext::fillRoundedRect(Rect r, double radius, Color c) const
{
    if (c.isClear())
        return;
    setColor(m_cr, c);
    addRoundedRectPath(r, radius);
    cairo_fill(m_cr);
}

void GraphicsContext::strokeRoundedRect(Rect r, double radius, Color c, double lineWidth) const
{
    setColor(m_cr, c);
    cairo_set_line_width(m_cr, lineWidth);
    // Inset by half the line width for the same reason as strokeRect, so the outline stays inside
    // r.
    addRoundedRectPath(r.insetBy(lineWidth / 2, lineWidth / 2), radius);
    cairo_stroke(m_cr);
}

void GraphicsContext::fillEllipse(Rect r, Color c) const
{
    cairo_save(m_cr);
    cairo_translate(m_cr, r.midX(), r.midY());
    cairo_scale(m_cr, r.width() / 2, r.height() / 2);
    cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
    // The unit circle is added under the scale, then the matrix is restored before filling; the
    // path keeps the ellipse shape in user space.
    cairo_restore(m_cr);
    setColor(m_cr, c);
    cairo_fill(m_cr);
}

void GraphicsContext::drawLine(Point from, Point to, Color c, double lineWidth) const
{
    setColor(m_cr, c);
    cairo_set_line_width(m_cr, lineWidth);
    cairo_move_to(m_cr, from.x, from.y);
    cairo_line_to(m_cr, to.x, to.y);
    cairo_stroke(m_cr);
}

void GraphicsContext::drawImage(const Image& image, Rect r, ContentMode mode, double alpha) const
{
    const Size size = image.size();
    if (size.isEmpty() || r.isEmpty())
        return;
    double sx = r.width() / size.width;
    double sy = r.height() / size.height;
    Rect target = r;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        break;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Example: a 100×50 image into 200×200 gives sx 2 and sy 4. Fit uses 2 for a 200×100
        // target at y 50, and Fill uses 4 for a 400×200 target at x −100, which the clip below
        // trims.
        const double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        sx = sy = s;
        target = { r.midX() - size.width * s / 2, r.midY() - size.height * s / 2, size.width * s, size.height * s };
        break;
    }
    default: {
        // The remaining modes draw at natural size, centred unless the mode names an edge or
        // corner, which moves x or y to that side.
        sx = sy = 1;
        double x = r.midX() - size.width / 2;
        double y = r.midY() - size.height / 2;
        if (mode == ContentMode::Left || mode == ContentMode::TopLeft || mode == ContentMode::BottomLeft)
            x = r.minX();
        if (mode == ContentMode::Right || mode == ContentMode::TopRight || mode == ContentMode::BottomRight)
            x = r.maxX() - size.width;
        if (mode == ContentMode::Top || mode == ContentMode::TopLeft || mode == ContentMode::TopRight)
            y = r.minY();
        if (mode == ContentMode::Bottom || mode == ContentMode::BottomLeft || mode == ContentMode::BottomRight)
            y = r.maxY() - size.height;
        target = { x, y, size.width, size.height };
    }
    }
    cairo_save(m_cr);
    // Aspect fill spills over the rectangle; an image never draws outside its frame's area.
    cairo_rectangle(m_cr, r.x(), r.y(), r.width(), r.height());
    cairo_clip(m_cr);
    // Artwork drawn at the size and scale of its bitmap is copied from the bitmap (cheap);
    // at any other size or display scale it is drawn from its vectors, so it stays crisp
    // when stretched over a bar or shown on a high-DPI screen.
    const bool atBitmapSize = std::abs(target.width() * m_scale - image.pixelWidth()) < 0.01
        && std::abs(target.height() * m_scale - image.pixelHeight()) < 0.01;
    if (image.vector() && !atBitmapSize) {
        // A group makes translucent vector art fade as a whole, so overlapping shapes inside it do
        // not show through each other.
        if (alpha < 1)
            cairo_push_group(m_cr);
        image.vector()->render(m_cr, target);
        if (alpha < 1) {
            cairo_pop_group_to_source(m_cr);
            cairo_paint_with_alpha(m_cr, alpha);
        }
        cairo_restore(m_cr);
        return;
    }
    cairo_translate(m_cr, target.x(), target.y());
    // The surface is in pixels at the image's own scale. A 2× image 40 pixels wide is 20 points,
    // so into a 20-point target sx is 1 and the surface is scaled by 0.5.
    cairo_scale(m_cr, sx / image.scale(), sy / image.scale());
    cairo_set_source_surface(m_cr, image.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    if (alpha < 1)
        cairo_paint_with_alpha(m_cr, alpha);
    else
        cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void GraphicsContext::drawText(const std::string& text, const Font& font, Color color, Rect r, TextAlignment alignment, int numberOfLines,
    LineBreakMode mode) const
{
    // Nothing is laid out for a non-positive width, which layoutFor would otherwise read as
    // unlimited.
    if (text.empty() || color.isClear() || r.width() <= 0)
        return;
    PangoLayout* layout = layoutFor(text, font, r.width(), numberOfLines, alignment, mode);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    const double textHeight = double(height) / PANGO_SCALE;
    cairo_save(m_cr);
    setColor(m_cr, color);
    // Centres the layout's height in r. Text taller than r gets a negative offset and starts above
    // the rectangle, and nothing clips it here.
    cairo_move_to(m_cr, r.x(), r.y() + (r.height() - textHeight) / 2);
    pango_cairo_show_layout(m_cr, layout);
    cairo_restore(m_cr);
}

Size GraphicsContext::measureText(const std::string& text, const Font& font, double maxWidth, int numberOfLines, LineBreakMode mode)
{
    if (text.empty())
        return { 0, 0 };
    // Alignment does not change the size, so measuring fixes Left and hits the same cached layout
    // as left-aligned drawing.
    PangoLayout* layout = layoutFor(text, font, maxWidth, numberOfLines, TextAlignment::Left, mode);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Logical extents are rounded up to whole points, so a frame sized from them never cuts off a
    // glyph.
    return { std::ceil(double(logical.width) / PANGO_SCALE), std::ceil(double(logical.height) / PANGO_SCALE) };
}

namespace {
PangoLayout* editingLayout(const std::string& text, const Font& font, double wrapWidth)
{
    // With a wrap width, word wrapping runs without a line limit. Without one, the layout is a
    // single line with no width set, so nothing is truncated.
    if (wrapWidth > 0)
        return layoutFor(text, font, wrapWidth, 0, TextAlignment::Left, LineBreakMode::WordWrap);
    return layoutFor(text, font, 0, 1, TextAlignment::Left, LineBreakMode::TailTruncation);
}

Rect fromPango(const PangoRectangle& r)
{
    return { double(r.x) / PANGO_SCALE, double(r.y) / PANGO_SCALE, double(r.width) / PANGO_SCALE, double(r.height) / PANGO_SCALE };
}
} // namespace

Rect GraphicsContext::caretRect(const std::string& text, const Font& font, std::size_t offset, double wrapWidth)
{
    PangoLayout* layout = editingLayout(text, font, wrapWidth);
    PangoRectangle strong;
    // Offsets past the end are clamped so the caret sits after the last character; only the strong
    // cursor is used.
    pango_layout_get_cursor_pos(layout, static_cast<int>(std::min(offset, text.size())), &strong, nullptr);
    Rect r = fromPango(strong);
    if (r.height() <= 0)
        r.size.height = font.pointSize() * 1.2;
    return r;
}

std::size_t GraphicsContext::offsetAtPoint(const std::string& text, const Font& font, Point p, double wrapWidth)
{
    if (text.empty())
        return 0;
    PangoLayout* layout = editingLayout(text, font, wrapWidth);
    int index = 0;
    int trailing = 0;
    // Points outside the text are snapped by Pango to the nearest line and edge.
    pango_layout_xy_to_index(layout, static_cast<int>(p.x * PANGO_SCALE), static_cast<int>(p.y * PANGO_SCALE), &index, &trailing);
    // trailing counts characters past the index: step over that many whole characters.
    std::size_t offset = static_cast<std::size_t>(std::max(0, index));
    for (int i = 0; i < trailing && offset < text.size(); ++i)
        offset = static_cast<std::size_t>(g_utf8_next_char(text.c_str() + offset) - text.c_str());
    return std::min(offset, text.size());
}

std::vector<Rect> GraphicsContext::selectionRects(const std::string& text, const Font& font, std::size_t start, std::size_t end, double wrapWidth)
{
    std::vector<Rect> rects;
    if (start >= end || text.empty())
        return rects;
    PangoLayout* layout = editingLayout(text, font, wrapWidth);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        const auto lineStart = static_cast<std::size_t>(line->start_index);
        const auto lineEnd = lineStart + static_cast<std::size_t>(line->length);
        // Inside the do-while, continue still advances through the loop condition. A line ending
        // exactly at start is not skipped.
        if (lineEnd < start || lineStart >= end)
            continue;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int* ranges = nullptr;
        int count = 0;
        // X ranges come back as start and end pairs in Pango units relative to the layout, clipped
        // to this line's part of the selection. The array is freed with g_free.
        pango_layout_line_get_x_ranges(line, static_cast<int>(start), static_cast<int>(end), &ranges, &count);
        for (int i = 0; i < count; ++i)
            rects.push_back({ double(ranges[2 * i]) / PANGO_SCALE, double(logical.y) / PANGO_SCALE, double(ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE,
                double(logical.height) / PANGO_SCALE });
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

// Only layouts are dropped; cached font descriptions stay.
void GraphicsContext::clearTextCache() { layoutCache().clear(); }

} // namespace platform::ui
