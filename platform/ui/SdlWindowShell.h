#pragma once

#include "platform/foundation/Result.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform::ui {

// Shows a window's view tree in a desktop window with SDL2: the mouse becomes touches,
// the keyboard text input, and the picture is redrawn where the tree changed. Owns the
// SDL window, renderer and texture. Runs the main run loop between events; main thread
// only, one shell at a time.
class SdlWindowShell {
public:
    static Result<std::unique_ptr<SdlWindowShell>> open(std::shared_ptr<Window>, const std::string& title);
    ~SdlWindowShell();
    SdlWindowShell(const SdlWindowShell&) = delete;
    SdlWindowShell& operator=(const SdlWindowShell&) = delete;

    // Handles events and redraws until the window is closed.
    void run();

private:
    SdlWindowShell(std::shared_ptr<Window>, double scale);
    bool handleEvents(int waitMilliseconds);
    void redraw();
    void recreateTexture();

    std::shared_ptr<Window> m_window;
    Renderer m_renderer;
    SDL_Window* m_sdlWindow { nullptr };
    SDL_Renderer* m_sdlRenderer { nullptr };
    SDL_Texture* m_texture { nullptr };
    int m_textureWidth { 0 };
    int m_textureHeight { 0 };
    bool m_mouseDown { false };
};

} // namespace platform::ui
