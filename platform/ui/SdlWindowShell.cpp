/*
 * Connects a Window to an SDL window. open sets up the SDL window, the renderer, the clipboard
 * bridge and a run-loop wake-up event. dispatch turns SDL events into ShellEvents for
 * WindowShellCore, and redraw uploads the renderer's Cairo surface into a streaming texture drawn
 * over one texture per video layer. run alternates the core's pending work, a redraw and
 * waitForEvents, which sleeps until the core's next work or an event. Positions and sizes pass
 * between window units and points through unitsPerPoint.
 */
#include "platform/ui/SdlWindowShell.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/VideoView.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace platform::ui {

namespace {

// An X11 window on a display where no window manager runs (none announces itself on the
// root window, as every EWMH manager does): requests such as full screen go unanswered.
bool x11WithoutWindowManager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A non-X11 backend, or a failed query, counts as having a window manager.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    // The atom is looked up only if it exists, so a missing atom means no client ever named it and
    // no manager can have announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads at most one window id from the root window's check property.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining, &data);
    const bool announced = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return !announced;
}

constexpr const char* kSdlWindowShellDomain = "SdlWindowShellErrorDomain";

// X11 reports one pixel per window unit even on a high-DPI screen; KINORA_SCALE says
// how many pixels a point takes there.
const char* scaleOverride() { return std::getenv("KINORA_SCALE"); }

// Window units per point, as WindowShellCore::drawingScale derives it from a single unit and the
// scale override; every conversion in this file multiplies or divides by it.
double unitsPerPoint() { return WindowShellCore::drawingScale(1, 1, scaleOverride()); }

// Only the keys listed reach the core; every other key maps to Other, and dispatch drops it.
Key keyFor(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Return;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_DELETE:
        return Key::Delete;
    case SDLK_a:
        return Key::A;
    case SDLK_c:
        return Key::C;
    case SDLK_q:
        return Key::Q;
    case SDLK_r:
        return Key::R;
    case SDLK_w:
        return Key::W;
    case SDLK_v:
        return Key::V;
    case SDLK_x:
        return Key::X;
    case SDLK_f:
        return Key::F;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_j:
        return Key::J;
    case SDLK_k:
        return Key::K;
    case SDLK_l:
        return Key::L;
    case SDLK_m:
        return Key::M;
    default:
        return Key::Other;
    }
}

unsigned modifiersFor(Uint16 mod)
{
    unsigned modifiers = KeyModifierNone;
    if (mod & KMOD_SHIFT)
        modifiers |= KeyModifierShift;
    if (mod & KMOD_CTRL)
        modifiers |= KeyModifierControl;
    if (mod & KMOD_ALT)
        modifiers |= KeyModifierAlt;
    return modifiers;
}

// Set while a wake-up event is queued, so a burst of posts queues one.
struct WakeState {
    // Atomic because any thread may post; exchange lets exactly one of a burst push the event.
    std::atomic<bool> pending { false };
    Uint32 type { 0 };
};
// Shared with the wake-up handler so that dispatch can clear the pending flag; reset when the
// shell goes away.
std::shared_ptr<WakeState> g_wake;
} // namespace

SdlWindowShell::SdlWindowShell(std::shared_ptr<Window> window)
    : m_window(window)
    , m_core(window, this)
    , m_renderer(Screen::mainScreen().scale())
{
}

Result<std::unique_ptr<SdlWindowShell>> SdlWindowShell::open(std::shared_ptr<Window> window, const std::string& title)
{
    // Closing the window asks the application first; SDL must not quit on its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // SIGINT and SIGTERM are the application's to handle: SDL would turn them into the
    // close button's request, which asks a question nobody is there to answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Error(kSdlWindowShellDomain, 1, std::string("The display could not be opened: ") + SDL_GetError());
    std::unique_ptr<SdlWindowShell> shell(new SdlWindowShell(window));
    // The frame's name for assistive technologies.
    if (window->accessibilityLabel().empty())
        window->setAccessibilityLabel(title);
    const Rect bounds = window->bounds();
    const double units = unitsPerPoint();
    // Created in window units: a 320 x 568 point window at 2 units per point opens at 640 x 1136.
    shell->m_sdlWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(std::lround(bounds.width() * units)),
        static_cast<int>(std::lround(bounds.height() * units)), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // Failures return codes 1 to 3. From here on, returning destroys the partly built shell, and
    // its destructor tears down what exists and calls SDL_Quit.
    if (!shell->m_sdlWindow)
        return Error(kSdlWindowShellDomain, 2, std::string("The window could not be created: ") + SDL_GetError());
    shell->m_sdlRenderer = SDL_CreateRenderer(shell->m_sdlWindow, -1, 0);
    if (!shell->m_sdlRenderer)
        return Error(kSdlWindowShellDomain, 3, std::string("The renderer could not be created: ") + SDL_GetError());
    // Holds a raw pointer to the shell; the destructor removes this handler.
    window->setFullscreenHandler([raw = shell.get()](bool fullscreen) { raw->setFullscreen(fullscreen); });
    // Reserves one user event type, so the wake-up never collides with SDL's own events.
    shell->m_wakeEventType = SDL_RegisterEvents(1);
    auto wake = std::make_shared<WakeState>();
    wake->type = shell->m_wakeEventType;
    g_wake = wake;
    // Any thread that posts to the main run loop pushes one event, which ends the wait.
    RunLoop::main().setWakeUpHandler([wake] {
        if (wake->pending.exchange(true))
            return;
        SDL_Event event {};
        event.type = wake->type;
        // If the push fails, the flag is cleared so the next post tries again.
        if (SDL_PushEvent(&event) != 1)
            wake->pending = false;
    });
    auto clipboard = std::make_shared<Pasteboard::SystemClipboard>();
    // Copies the text and frees SDL's buffer; when there is no text, the result is nothing rather
    // than an empty string.
    clipboard->read = []() -> std::optional<std::string> {
        if (!SDL_HasClipboardText())
            return std::nullopt;
        char* text = SDL_GetClipboardText();
        if (!text)
            return std::nullopt;
        std::string result(text);
        SDL_free(text);
        return result;
    };
    clipboard->write = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
    Pasteboard::generalPasteboard().setSystemClipboard(clipboard);
    shell->syncSize();
    shell->syncPosition();
    SDL_StartTextInput();
    // Video goes in textures of its own, under the window's image.
    VideoView::setCompositedByShell(true);
    return shell;
}

SdlWindowShell::~SdlWindowShell()
{
    // Teardown runs in reverse of open: first the handlers and global hooks that point at this
    // shell, then the textures, renderer and window, then SDL itself.
    if (m_window)
        m_window->setFullscreenHandler({});
    VideoView::setCompositedByShell(false);
    for (auto& video : m_videoTextures)
        if (video.texture)
            SDL_DestroyTexture(video.texture);
    RunLoop::main().setWakeUpHandler({});
    Pasteboard::generalPasteboard().setSystemClipboard(nullptr);
    g_wake.reset();
    SDL_StopTextInput();
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_sdlRenderer)
        SDL_DestroyRenderer(m_sdlRenderer);
    if (m_sdlWindow)
        SDL_DestroyWindow(m_sdlWindow);
    SDL_Quit();
}

void SdlWindowShell::setWindowSize(Size points)
{
    const double units = unitsPerPoint();
    SDL_SetWindowSize(m_sdlWindow, static_cast<int>(std::lround(points.width * units)), static_cast<int>(std::lround(points.height * units)));
    syncSize();
}

void SdlWindowShell::setTextInputRect(Rect r)
{
    const double units = unitsPerPoint();
    // Truncated to whole units, with width and height kept at least one so an empty caret rect
    // stays valid.
    SDL_Rect rect { static_cast<int>(r.x() * units), static_cast<int>(r.y() * units), std::max(1, static_cast<int>(r.width() * units)),
        std::max(1, static_cast<int>(r.height() * units)) };
    SDL_SetTextInputRect(&rect);
}

void SdlWindowShell::setFullscreen(bool fullscreen)
{
    // With a window manager, SDL's desktop full screen is used and no geometry is saved.
    if (!x11WithoutWindowManager(m_sdlWindow)) {
        SDL_SetWindowFullscreen(m_sdlWindow, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        return;
    }
    // Nobody would carry out a full-screen request (SDL would take the screen's size for
    // the window's while the window keeps its own): the window covers the screen by
    // itself, which X lets a client do when no window manager runs, and goes back after.
    if (fullscreen && !m_windowedGeometry) {
        // Saved as x, y, width and height on the first request only, so repeated requests keep the
        // original windowed geometry.
        std::array<int, 4> geometry {};
        SDL_GetWindowPosition(m_sdlWindow, &geometry[0], &geometry[1]);
        SDL_GetWindowSize(m_sdlWindow, &geometry[2], &geometry[3]);
        SDL_Rect display {};
        // A negative display index falls back to the first display; if its bounds cannot be read,
        // the window is left as it was.
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(m_sdlWindow)), &display) != 0)
            return;
        m_windowedGeometry = geometry;
        SDL_SetWindowPosition(m_sdlWindow, display.x, display.y);
        SDL_SetWindowSize(m_sdlWindow, display.w, display.h);
    } else if (!fullscreen && m_windowedGeometry) {
        // Taking the value clears it, so a second request to leave does nothing; the size is
        // restored before the position.
        const auto geometry = *std::exchange(m_windowedGeometry, std::nullopt);
        SDL_SetWindowSize(m_sdlWindow, geometry[2], geometry[3]);
        SDL_SetWindowPosition(m_sdlWindow, geometry[0], geometry[1]);
    }
}

void SdlWindowShell::syncPosition()
{
    // For the accessibility tree's screen coordinates.
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(m_sdlWindow, &x, &y);
    const double units = unitsPerPoint();
    // Window units to points: a window at x 200 with 2 units per point has its origin at 100.
    m_window->setScreenOrigin({ x / units, y / units });
}

void SdlWindowShell::syncSize()
{
    int width = 0;
    int height = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    SDL_GetWindowSize(m_sdlWindow, &width, &height);
    // Window units and drawable pixels may differ when high DPI is allowed.
    SDL_GetRendererOutputSize(m_sdlRenderer, &pixelWidth, &pixelHeight);
    const double units = unitsPerPoint();
    // Drawable pixels per window unit (2 on Wayland at 200%), times the X11 override.
    const double scale = WindowShellCore::drawingScale(pixelWidth, width, nullptr) * units;
    ShellEvent event;
    event.type = ShellEvent::Type::Resized;
    // The core gets the size in points and the drawing scale; the renderer then follows whatever
    // scale the core settled on.
    event.size = { width / units, height / units };
    event.scale = scale;
    m_core.handle(event);
    m_renderer.setScale(m_core.scale());
}

void SdlWindowShell::dispatch(const SDL_Event& sdl)
{
    using Type = ShellEvent::Type;
    const double units = unitsPerPoint();
    ShellEvent event;
    switch (sdl.type) {
    case SDL_QUIT:
        event.type = Type::CloseRequested;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Only the left button acts as a pointer; other buttons are dropped.
        if (sdl.button.button != SDL_BUTTON_LEFT)
            return;
        event.type = sdl.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown : Type::PointerUp;
        event.location = { sdl.button.x / units, sdl.button.y / units };
        break;
    case SDL_MOUSEMOTION:
        event.type = Type::PointerMoved;
        event.location = { sdl.motion.x / units, sdl.motion.y / units };
        break;
    case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        // The wheel event is placed at the pointer's current position, converted to points.
        SDL_GetMouseState(&x, &y);
        // Flipped devices report inverted deltas; undoing the sign gives the core one direction
        // convention.
        const double flip = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        event.type = Type::Wheel;
        event.location = { x / units, y / units };
        // Touchpads report fractions of a notch in the precise fields.
        event.delta = { sdl.wheel.preciseX * flip, sdl.wheel.preciseY * flip };
        break;
    }
    case SDL_KEYDOWN:
        event.type = Type::KeyDown;
        event.key = keyFor(sdl.key.keysym.sym);
        event.modifiers = modifiersFor(sdl.key.keysym.mod);
        if (event.key == Key::Other)
            return;
        break;
    case SDL_TEXTINPUT:
        event.type = Type::TextInput;
        event.text = sdl.text.text;
        break;
    case SDL_TEXTEDITING:
        event.type = Type::TextEditing;
        event.text = sdl.edit.text;
        // SDL counts the cursor in characters; the core wants bytes.
        {
            std::size_t offset = 0;
            // Steps one code point per character by skipping UTF-8 continuation bytes: for "éa"
            // with the cursor at 1, the offset lands on byte 2. The loop never passes the end of
            // the text.
            for (int i = 0; i < sdl.edit.start && offset < event.text.size(); ++i) {
                ++offset;
                while (offset < event.text.size() && (static_cast<unsigned char>(event.text[offset]) & 0xC0) == 0x80)
                    ++offset;
            }
            event.editingCursor = static_cast<int>(offset);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Size and move changes are handled here without a core event; syncSize builds its
            // own.
            syncSize();
            return;
        case SDL_WINDOWEVENT_MOVED:
            syncPosition();
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            event.type = Type::FocusLost;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.type = Type::FocusGained;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            event.type = Type::Minimized;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            event.type = Type::Hidden;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            event.type = Type::Restored;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            event.type = Type::Shown;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            event.type = Type::Exposed;
            // An exposed window may have lost its contents, so the next redraw uploads the whole
            // image.
            m_fullUpload = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            event.type = Type::PointerLeft;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            event.type = Type::CloseRequested;
            break;
        default:
            return;
        }
        break;
    default:
        if (sdl.type != m_wakeEventType)
            return;
        if (g_wake)
            g_wake->pending = false;
        event.type = Type::WakeUp;
        break;
    }
    m_core.handle(event);
}

bool SdlWindowShell::waitForEvents()
{
    // No value means no scheduled work, so the wait has no timeout.
    const auto wait = m_core.timeUntilNextWork();
    SDL_Event event;
    bool got = false;
    if (!wait) {
        got = SDL_WaitEvent(&event) == 1;
        // m_wakeUps counts the waits that may sleep, not polls.
        ++m_wakeUps;
    } else if (*wait <= Clock::Duration::zero()) {
        got = SDL_PollEvent(&event) == 1;
    } else {
        // Rounded up so the wait never ends before the work is due, then kept between 1 ms and one
        // hour: 2.3 ms waits 3 ms.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wait).count();
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<long long>(ms, 1, 1000 * 60 * 60))) == 1;
        ++m_wakeUps;
    }
    // A timeout returns false; run still carries out the work that came due.
    if (!got)
        return false;
    do
        dispatch(event);
    while (!m_core.closed() && SDL_PollEvent(&event) == 1);
    return true;
}

void SdlWindowShell::ensureTexture()
{
    cairo_surface_t* surface = m_renderer.surface();
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    // Reused while the surface keeps its size; otherwise replaced.
    if (m_texture && width == m_textureWidth && height == m_textureHeight)
        return;
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    // A new texture starts counted as not blending and holds none of the image, so the next upload
    // is whole.
    m_windowBlends = false;
    m_textureWidth = width;
    m_textureHeight = height;
    m_fullUpload = true;
}

bool SdlWindowShell::updateVideoTextures(const std::vector<VideoLayer>& layers)
{
    // A change in the layer count counts as a change even if every frame is reused.
    bool changed = layers.size() != m_videoTextures.size();
    while (m_videoTextures.size() > layers.size()) {
        if (m_videoTextures.back().texture)
            SDL_DestroyTexture(m_videoTextures.back().texture);
        m_videoTextures.pop_back();
    }
    m_videoTextures.resize(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const auto& frame = *layers[i].frame;
        auto& video = m_videoTextures[i];
        // Skipped when the same frame object is shown with the same serial, so a paused video
        // costs no upload.
        if (video.texture && video.frame == &frame && video.serial == frame.serial)
            continue;
        changed = true;
        if (!video.texture || video.width != frame.width || video.height != frame.height) {
            if (video.texture)
                SDL_DestroyTexture(video.texture);
            // Set right before creation, because SDL reads the scaling hint when a texture is
            // made.
            SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
            // RGB888 is 0xXXRRGGBB: the frame's unused top byte is ignored.
            video.texture = SDL_CreateTexture(m_sdlRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
            video.width = frame.width;
            video.height = frame.height;
        }
        if (video.texture)
            SDL_UpdateTexture(video.texture, nullptr, frame.pixels.data(), frame.stride);
        video.frame = &frame;
        video.serial = frame.serial;
    }
    return changed;
}

void SdlWindowShell::presentVideoLayers(const std::vector<VideoLayer>& layers)
{
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(m_sdlRenderer, &outputWidth, &outputHeight);
    const Rect bounds = m_window->bounds();
    const double sx = bounds.width() > 0 ? outputWidth / bounds.width() : 1;
    const double sy = bounds.height() > 0 ? outputHeight / bounds.height() : 1;
    auto pixels = [&](Rect r) {
        const int x = static_cast<int>(std::floor(r.x() * sx));
        const int y = static_cast<int>(std::floor(r.y() * sy));
        // Floors the start and ceils the end so partly covered pixels are included: x 10.3 to 20.6
        // at 2 pixels per point gives x 20, width 22.
        return SDL_Rect { x, y, static_cast<int>(std::ceil(r.maxX() * sx)) - x, static_cast<int>(std::ceil(r.maxY() * sy)) - y };
    };
    for (std::size_t i = 0; i < layers.size() && i < m_videoTextures.size(); ++i) {
        if (!m_videoTextures[i].texture)
            continue;
        const SDL_Rect clip = pixels(layers[i].clip);
        const SDL_Rect target = pixels(layers[i].picture);
        SDL_RenderSetClipRect(m_sdlRenderer, &clip);
        SDL_RenderCopy(m_sdlRenderer, m_videoTextures[i].texture, nullptr, &target);
    }
    // Clipping is cleared so the window image that follows covers the whole output.
    SDL_RenderSetClipRect(m_sdlRenderer, nullptr);
}

void SdlWindowShell::redraw()
{
    std::vector<Rect> damage;
    // No surface yet: the first frame is drawn whole and counts as one damage rect of the full
    // bounds.
    if (!m_renderer.surface()) {
        m_renderer.renderFull(*m_window);
        damage = { m_window->bounds() };
    } else {
        damage = m_renderer.renderDamage(*m_window);
    }
    const auto layers = VideoView::videoLayers(*m_window);
    const bool videoChanged = updateVideoTextures(layers);
    // With nothing redrawn, no forced upload and no new video frame, the previous frame stays on
    // screen.
    if (damage.empty() && !m_fullUpload && !videoChanged)
        return;
    ensureTexture();
    // The window's image covers the video except where video views left it clear. Cairo's
    // pixels are premultiplied; blending is needed only while video shows.
    const bool blend = !layers.empty();
    // Set only when that need changes; if the custom premultiplied mode is refused, SDL's ordinary
    // blending is used instead.
    if (blend != m_windowBlends) {
        const SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
            SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        if (!blend)
            SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_NONE);
        else if (SDL_SetTextureBlendMode(m_texture, premultiplied) != 0)
            SDL_SetTextureBlendMode(m_texture, SDL_BLENDMODE_BLEND);
        m_windowBlends = blend;
    }
    cairo_surface_t* surface = m_renderer.surface();
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Cairo's ARGB32 is SDL's ARGB8888 on little-endian machines: copy as is, and only
    // the areas that changed.
    if (m_fullUpload) {
        SDL_UpdateTexture(m_texture, nullptr, pixels, stride);
        m_fullUpload = false;
    } else {
        for (const PixelRect& r : m_renderer.pixelRects(damage)) {
            const SDL_Rect rect { r.x, r.y, r.width, r.height };
            // Each damaged pixel rect is uploaded from its own start in the surface, at 4 bytes
            // per pixel, with the surface's full row stride.
            SDL_UpdateTexture(m_texture, &rect, pixels + static_cast<std::size_t>(r.y) * stride + static_cast<std::size_t>(r.x) * 4, stride);
        }
    }
    // Black shows wherever neither video nor the window image covers.
    SDL_SetRenderDrawColor(m_sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(m_sdlRenderer);
    presentVideoLayers(layers);
    SDL_RenderCopy(m_sdlRenderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_sdlRenderer);
}

void SdlWindowShell::run()
{
    // One round of work and a frame come before the first wait, so the window shows content at
    // once.
    m_core.runPendingWork();
    redraw();
    while (!m_core.closed()) {
        waitForEvents();
        // Checked again after the events, so a close request skips the last work and frame.
        if (m_core.closed())
            break;
        m_core.runPendingWork();
        redraw();
    }
}

} // namespace platform::ui
