#include "platform/app/Window.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>

namespace Engine {

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#endif
    // A variable set to an empty string counts as not set.
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// The destructor does not run when a constructor throws, so each failure branch releases what was
// made before it.
Window::Window(const std::string& title, int32_t width, int32_t height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    }
#ifdef WOODLINE_GLES
    // WebGL 2 in the browser.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    // Like the attributes above, these must be set before the window and context are created;
    // later changes would not reach them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Touch drives the pointer itself; mouse events synthesised from touch would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        // Copied before the cleanup, since further SDL calls may replace the message.
        std::string e = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open a window: " + e);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string e = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot create an OpenGL 3.3 context: " + e);
    }
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(0); // the loop paces itself to the target frame rate
    // Gives the size a value before the first event; finger positions multiply by it and would all
    // land on zero.
    RefreshSize();
}

Window::~Window() {
    // The context goes before the window it was made for, and the video subsystem last.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

void Window::RefreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    drawableWidth_ = w;
    drawableHeight_ = h;
}

// On high-DPI screens the drawable has more pixels than the window has units. For a 540 x 960
// window with a 1080 x 1920 drawable, the mouse at (100, 200) scales by 2 and flips to (200, 1920
// - 400) = (200, 1520). The lower bound of 1 avoids dividing by zero.
Vector2 Window::ToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(wh, 1));
    return {x * sx, static_cast<float>(drawableHeight_) - y * sy};
}

bool Window::PumpEvents() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                RefreshSize();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && primaryFinger_ < 0) {
                mouseDown_ = true;
                pending_.push_back(
                    {PointerAction::Down, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            }
            break;
        case SDL_MOUSEMOTION:
            if (primaryFinger_ < 0)
                pending_.push_back(
                    {PointerAction::Move, ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                pending_.push_back(
                    {PointerAction::Up, ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            }
            break;
        case SDL_FINGERDOWN:
            // The first finger down is the primary pointer until it lifts.
            if (primaryFinger_ < 0 && !mouseDown_) {
                primaryFinger_ = static_cast<int64_t>(e.tfinger.fingerId);
                pending_.push_back({PointerAction::Down,
                                    {e.tfinger.x * static_cast<float>(drawableWidth_),
                                     (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)}});
            }
            break;
        case SDL_FINGERMOTION:
            if (static_cast<int64_t>(e.tfinger.fingerId) == primaryFinger_) {
                pending_.push_back({PointerAction::Move,
                                    {e.tfinger.x * static_cast<float>(drawableWidth_),
                                     (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)}});
            }
            break;
        case SDL_FINGERUP:
            if (static_cast<int64_t>(e.tfinger.fingerId) == primaryFinger_) {
                primaryFinger_ = -1;
                pending_.push_back({PointerAction::Up,
                                    {e.tfinger.x * static_cast<float>(drawableWidth_),
                                     (1.0f - e.tfinger.y) * static_cast<float>(drawableHeight_)}});
            }
            break;
        default:
            break;
        }
    }
    return open;
}

// Swapping leaves pending_ empty, so each event is delivered once. The frame number is not used,
// as live events belong to whichever frame asks.
std::vector<PointerEvent> Window::Poll(uint64_t) {
    std::vector<PointerEvent> out;
    out.swap(pending_);
    return out;
}

void Window::Swap() { SDL_GL_SwapWindow(window_); }

} // namespace Engine
