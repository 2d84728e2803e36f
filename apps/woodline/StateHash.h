// A fingerprint of where a run ended: every transform of the loaded and kept
// scenes, the score and the stored level counter, bit for bit. Two runs with
// the same seed and pointer events give the same hash. Depends on platform/core.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/World.h"

class StateHash {
public:
    static uint64_t Of(const Engine::World& world, int32_t score, int32_t storedLevel);
    static std::string Hex(uint64_t hash);
};
