// A light haptic tap, per process: SDL2 rumble where a device has one; always
// counted so tests can read how many taps were played. Depends on SDL2.
#pragma once

#include <cstdint>

namespace Engine {

class Haptics {
public:
    static void LightTap();
    static uint64_t TapCount();
    static void ResetCount();
};

} // namespace Engine
