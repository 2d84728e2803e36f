#include "platform/render/GlContext.h"

#include <SDL.h>

namespace Engine {

std::unique_ptr<GlContext> GlContext::Create(int32_t width, int32_t height, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    // Keep the GL driver loaded for the whole process: reloading it per context is slow, and
    // allocations it never frees stay attributable to it for leak reports.
    static const bool driverPinned = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverPinned;
    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("woodline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        if (why) *why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        // The message is fetched before the cleanup, because the SDL calls below may replace the
        // last error.
        if (why) *why = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    std::unique_ptr<GlContext> c(new GlContext());
    c->window_ = window;
    c->context_ = context;
    return c;
}

GlContext::~GlContext() {
    // The context goes before the window it was created for, and the video subsystem last.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::Resize(int32_t width, int32_t height) {
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
}

void GlContext::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

} // namespace Engine
