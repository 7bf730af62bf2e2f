#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/VideoView.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowShellCore.h"
#include "platform/ui/WindowShellDelegate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform::ui {

// Shows a window's view tree in a resizable desktop window with SDL2, drawn at the
// display's pixel scale. SDL events become ShellEvents for WindowShellCore (touches,
// wheel, keys, text, input method, resize, lifecycle); only damaged areas are drawn
// and uploaded. Sleeps until an event, the main run loop's next timer, or a task posted
// from any thread (which wakes it at once). Owns the SDL window, renderer and texture,
// and attaches the desktop clipboard to the general pasteboard while it lives. Main
// thread only, one shell at a time.
class SdlWindowShell final : private ShellHost {
public:
    static Result<std::unique_ptr<SdlWindowShell>> open(std::shared_ptr<Window>, const std::string& title);
    ~SdlWindowShell() override;
    SdlWindowShell(const SdlWindowShell&) = delete;
    SdlWindowShell& operator=(const SdlWindowShell&) = delete;

    // Hears focus, minimise, restore and close; held weakly.
    void setDelegate(std::weak_ptr<WindowShellDelegate> delegate) { m_core.setDelegate(std::move(delegate)); }
    // Ends run() after the current event (the application decided to close after asking).
    void close() { m_core.close(); }

    // Handles events and redraws until the window is closed.
    void run();
    // How many times run() woke from waiting (an idle window stays at zero).
    std::uint64_t wakeUpCount() const { return m_wakeUps; }

private:
    explicit SdlWindowShell(std::shared_ptr<Window>);
    void setWindowSize(Size points) override;
    void setTextInputRect(Rect windowPoints) override;
    bool waitForEvents();
    void dispatch(const SDL_Event&);
    void syncSize();
    void setFullscreen(bool);
    void syncPosition();
    void redraw();
    void ensureTexture();
    // Uploads the pictures of the window's video views that changed; true if any did or
    // the set of layers changed.
    bool updateVideoTextures(const std::vector<VideoLayer>&);
    void presentVideoLayers(const std::vector<VideoLayer>&);

    // One texture per video view on screen, refilled only when its frame changes.
    struct VideoTexture {
        SDL_Texture* texture { nullptr };
        int width { 0 };
        int height { 0 };
        std::uint64_t serial { 0 };
        const void* frame { nullptr };
    };
    std::vector<VideoTexture> m_videoTextures;
    bool m_windowBlends { false };

    std::shared_ptr<Window> m_window;
    WindowShellCore m_core;
    Renderer m_renderer;
    SDL_Window* m_sdlWindow { nullptr };
    SDL_Renderer* m_sdlRenderer { nullptr };
    SDL_Texture* m_texture { nullptr };
    int m_textureWidth { 0 };
    int m_textureHeight { 0 };
    std::uint32_t m_wakeEventType { 0 };
    std::uint64_t m_wakeUps { 0 };
    bool m_fullUpload { true };
    // Where the window was before a full screen made by resizing it (no window manager).
    std::optional<std::array<int, 4>> m_windowedGeometry;
};

} // namespace platform::ui
