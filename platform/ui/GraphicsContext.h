#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/View.h"

#include <cairo.h>

#include <string>
#include <vector>

typedef struct _PangoContext PangoContext;

namespace platform::ui {

enum class LineBreakMode { WordWrap, CharWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

// Drawing operations in points on a cairo context that the renderer has set up for one
// view (origin at its bounds origin, scaled to device pixels). Does not own the cairo
// context. Text goes through Pango with cached layouts, which is where drawing time
// goes in lists of cells. Main thread only.
class GraphicsContext {
public:
    GraphicsContext(cairo_t* cr, double scale) : m_cr(cr), m_scale(scale) {}

    cairo_t* cairo() const { return m_cr; }
    double scale() const { return m_scale; }

    // The Pango context of all the toolkit's text (unhinted metrics, so text measures the
    // same at every scale); code that lays text out itself (web pages) uses it too.
    static PangoContext* sharedTextContext();

    void fillRect(Rect, Color) const;
    void strokeRect(Rect, Color, double lineWidth) const;
    void fillRoundedRect(Rect, double radius, Color) const;
    void strokeRoundedRect(Rect, double radius, Color, double lineWidth) const;
    void fillEllipse(Rect, Color) const;
    void drawLine(Point from, Point to, Color, double lineWidth) const;
    // Draws an image into a rectangle the way an image view with that mode would.
    void drawImage(const Image&, Rect, ContentMode = ContentMode::ScaleToFill, double alpha = 1) const;
    // Draws text inside a rectangle, vertically centred; numberOfLines 0 means any.
    void drawText(const std::string&, const Font&, Color, Rect, TextAlignment = TextAlignment::Left, int numberOfLines = 1,
        LineBreakMode = LineBreakMode::TailTruncation) const;
    // Adds a rounded-rectangle path (for clipping).
    void addRoundedRectPath(Rect, double radius) const;

    // The size text takes when laid out in at most maxWidth (0: unlimited).
    static Size measureText(const std::string&, const Font&, double maxWidth = 0, int numberOfLines = 1,
        LineBreakMode = LineBreakMode::TailTruncation);
    // Caret geometry of text laid out as drawText lays it out from its rectangle's top
    // left: on one line (wrapWidth 0) or word-wrapped at wrapWidth. Offsets are UTF-8 bytes.
    static Rect caretRect(const std::string&, const Font&, std::size_t offset, double wrapWidth = 0);
    static std::size_t offsetAtPoint(const std::string&, const Font&, Point, double wrapWidth = 0);
    // The rectangles a selection covers, one per line.
    static std::vector<Rect> selectionRects(const std::string&, const Font&, std::size_t start, std::size_t end, double wrapWidth = 0);
    // Drops the cached text layouts (between benchmark runs).
    static void clearTextCache();

private:
    cairo_t* m_cr;
    double m_scale;
};

} // namespace platform::ui
