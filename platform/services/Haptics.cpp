/*
 * Plays a short rumble on the first haptic device, which is opened on the first tap and kept until
 * the process exits.
 */
#include "platform/services/Haptics.h"

#include <SDL.h>

#include <atomic>

namespace Engine {
namespace {

std::atomic<uint64_t> taps{0};

struct Device {
    SDL_Haptic* haptic = nullptr;
    bool tried = false;
    ~Device() {
        // The device must be closed before its subsystem shuts down.
        if (haptic) SDL_HapticClose(haptic);
        if (tried) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    SDL_Haptic* Get() {
        if (tried) return haptic;
        // Set before the attempt, so a failed one is not repeated on every tap.
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0 || SDL_NumHaptics() < 1) return nullptr;
        haptic = SDL_HapticOpen(0);
        if (haptic && SDL_HapticRumbleInit(haptic) != 0) {
            SDL_HapticClose(haptic);
            haptic = nullptr;
        }
        return haptic;
    }
};

Device& Shared() {
    static Device d;
    return d;
}

} // namespace

void Haptics::LightTap() {
    ++taps;
    // Strength 0.3 of 1 for 20 milliseconds.
    if (SDL_Haptic* h = Shared().Get()) SDL_HapticRumblePlay(h, 0.3f, 20);
}

uint64_t Haptics::TapCount() { return taps.load(); }
void Haptics::ResetCount() { taps = 0; }

} // namespace Engine
