#include "platform/ui/SdlWindowShell.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"

#include <SDL2/SDL.h>

namespace platform::ui {

namespace {
constexpr const char* kDomain = "SdlWindowShellErrorDomain";
} // namespace

SdlWindowShell::SdlWindowShell(std::shared_ptr<Window> window, double scale)
    : m_window(std::move(window))
    , m_renderer(scale)
{
}

Result<std::unique_ptr<SdlWindowShell>> SdlWindowShell::open(std::shared_ptr<Window> window, const std::string& title)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Error(kDomain, 1, std::string("The display could not be opened: ") + SDL_GetError());
    const double scale = Screen::mainScreen().scale();
    std::unique_ptr<SdlWindowShell> shell(new SdlWindowShell(window, scale));
    const Rect bounds = window->bounds();
    // Shown at one pixel per point, so phone layouts fit on a desktop screen; the picture
    // is drawn at device scale and scaled down by SDL.
    shell->m_sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(bounds.width()),
        static_cast<int>(bounds.height()), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!shell->m_sdlWindow)
        return Error(kDomain, 2, std::string("The window could not be created: ") + SDL_GetError());
    shell->m_sdlRenderer = SDL_CreateRenderer(shell->m_sdlWindow, -1, 0);
    if (!shell->m_sdlRenderer)
        return Error(kDomain, 3, std::string("The renderer could not be created: ") + SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_RenderSetLogicalSize(shell->m_sdlRenderer, static_cast<int>(bounds.width()), static_cast<int>(bounds.height()));
    SDL_StartTextInput();
    return shell;
}

SdlWindowShell::~SdlWindowShell()
{
    SDL_StopTextInput();
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_sdlRenderer)
        SDL_DestroyRenderer(m_sdlRenderer);
    if (m_sdlWindow)
        SDL_DestroyWindow(m_sdlWindow);
    SDL_Quit();
}

void SdlWindowShell::recreateTexture()
{
    cairo_surface_t* surface = m_renderer.surface();
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    if (m_texture && width == m_textureWidth && height == m_textureHeight)
        return;
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    m_textureWidth = width;
    m_textureHeight = height;
    SDL_RenderSetLogicalSize(m_sdlRenderer, static_cast<int>(m_window->bounds().width()), static_cast<int>(m_window->bounds().height()));
}

void SdlWindowShell::redraw()
{
    const bool first = !m_renderer.surface();
    if (first)
        m_renderer.renderFull(*m_window);
    else if (m_renderer.renderDamage(*m_window).empty())
        return;
    recreateTexture();
    cairo_surface_t* surface = m_renderer.surface();
    cairo_surface_flush(surface);
    // Cairo's ARGB32 is SDL's ARGB8888 on little-endian machines: copy as is.
    SDL_UpdateTexture(m_texture, nullptr, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    SDL_RenderClear(m_sdlRenderer);
    SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_sdlRenderer);
}

bool SdlWindowShell::handleEvents(int waitMilliseconds)
{
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, waitMilliseconds))
        return true;
    do {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_mouseDown = true;
                m_window->sendTouch(Touch::Phase::Began, { double(event.button.x), double(event.button.y) });
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_mouseDown)
                m_window->sendTouch(Touch::Phase::Moved, { double(event.motion.x), double(event.motion.y) });
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                m_mouseDown = false;
                m_window->sendTouch(Touch::Phase::Ended, { double(event.button.x), double(event.button.y) });
            }
            break;
        case SDL_MOUSEWHEEL: {
            // The wheel drags what is under the pointer, as a short swipe would.
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            const Point start { double(x), double(y) };
            m_window->sendTouch(Touch::Phase::Began, start, 1);
            for (int step = 1; step <= 4; ++step)
                m_window->sendTouch(Touch::Phase::Moved, { start.x, start.y + event.wheel.y * 10.0 * step }, 1);
            m_window->sendTouch(Touch::Phase::Ended, { start.x, start.y + event.wheel.y * 40.0 }, 1);
            break;
        }
        case SDL_TEXTINPUT:
            m_window->insertText(event.text.text);
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_BACKSPACE)
                m_window->deleteBackward();
            else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
                m_window->pressReturn();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                m_window->setNeedsFullRedraw();
            break;
        default:
            break;
        }
    } while (SDL_PollEvent(&event));
    return true;
}

void SdlWindowShell::run()
{
    redraw();
    while (true) {
        // Redraw at most about 60 times a second; wait longer when nothing moves.
        const int wait = m_window->needsRedraw() ? 16 : 50;
        if (!handleEvents(wait))
            break;
        RunLoop::main().runUntilIdle();
        m_window->layoutIfNeeded();
        redraw();
    }
}

} // namespace platform::ui
