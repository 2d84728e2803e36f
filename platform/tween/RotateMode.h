// How an Euler-angle rotation tween travels from its start angles to its target.
// Depends on nothing of ours.
#pragma once

#include <cstdint>

namespace Engine {

enum class RotateMode : int32_t {
    Fast, // each angle goes the short way round (350 -> 10 passes through 0)
    Full, // each angle travels its whole authored difference (0 -> 720 turns twice)
};

} // namespace Engine
