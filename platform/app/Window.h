// The SDL2 window with its OpenGL 3.3 core context: portrait 540 x 960 by
// default, resizable, high-DPI aware. Turns mouse and touch into primary-pointer
// events (pixels, origin bottom-left). Depends on SDL2, OpenGL and platform/input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input/InputSource.h"

struct SDL_Window;

namespace Engine {

class Window final : public InputSource {
public:
    // Throws std::runtime_error with SDL's message when no window or GL context can be made.
    Window(const std::string& title, int32_t width, int32_t height);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Reads the window's events; false once the window was asked to close.
    bool PumpEvents();
    std::vector<PointerEvent> Poll(uint64_t frame) override;
    void Swap();

    int32_t drawableWidth() const { return drawableWidth_; }
    int32_t drawableHeight() const { return drawableHeight_; }
    SDL_Window* sdlWindow() const { return window_; }
    void* glContext() const { return context_; }
    // The name of SDL's video driver in use (x11, wayland, offscreen...).
    std::string videoDriver() const;

    // True when a window can be opened here: a display, or a driver chosen through SDL_VIDEODRIVER.
    static bool DisplayAvailable();

private:
    void RefreshSize();
    Vector2 ToScreen(float x, float y) const; // window coordinates to drawable pixels, origin bottom-left

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int32_t drawableWidth_ = 0, drawableHeight_ = 0;
    std::vector<PointerEvent> pending_;
    bool mouseDown_ = false;
    int64_t primaryFinger_ = -1;
};

} // namespace Engine
