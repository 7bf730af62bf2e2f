#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"

#include <cairo.h>

#include <filesystem>
#include <vector>

namespace platform::ui {

struct PixelRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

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
    // A window moved to a screen of another pixel density: the next render redraws all.
    void setScale(double);

    // Lays out, then draws the whole window; clears its damage.
    void renderFull(Window&);
    // Lays out, then redraws the damaged areas only; returns them (window points).
    std::vector<Rect> renderDamage(Window&);

    // The image drawn last (ARGB32, device pixels); null before the first render.
    cairo_surface_t* surface() const { return m_surface; }
    // A copy of the current image.
    Image::Pointer snapshot() const;
    Status writePng(const std::filesystem::path&) const;

    // The device-pixel rectangles of the image that areas in window points cover (what
    // a shell must copy to the screen after a damage render), clipped to the image.
    std::vector<PixelRect> pixelRects(const std::vector<Rect>& areas) const;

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
