#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <filesystem>
#include <vector>

namespace platform::ui {

// Draws a window's view tree with Cairo and Pango at device scale into an image it
// keeps. A full render draws everything; a damage render redraws only the areas the
// window reports as changed, leaving the rest of the image as it was. Owns its surface.
class Renderer {
public:
    explicit Renderer(double scale);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    double scale() const { return m_scale; }

    // Lays out, then draws the whole window; clears its damage.
    void renderFull(Window&);
    // Lays out, then redraws the damaged areas only; returns them (window points).
    std::vector<Rect> renderDamage(Window&);

    // The image drawn last (ARGB32, device pixels); null before the first render.
    cairo_surface_t* surface() const { return m_surface; }
    // A copy of the current image.
    Image::Pointer snapshot() const;
    Status writePng(const std::filesystem::path&) const;

    // How many views the last render drew (those whose area met the damage).
    int viewsDrawn() const { return m_viewsDrawn; }

private:
    void ensureSurface(const Window&);
    void drawArea(Window&, Rect area);
    void drawView(cairo_t*, const View&, Rect dirtyInWindow, Point originInWindow);

    double m_scale;
    cairo_surface_t* m_surface { nullptr };
    int m_viewsDrawn { 0 };
};

} // namespace platform::ui
