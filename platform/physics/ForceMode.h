// How Rigidbody::AddForce reads its vector. Depends on nothing of ours.
#pragma once

#include <cstdint>

namespace Engine {

enum class ForceMode : int32_t {
    Force,          // continuous: force x fixed step / mass, applied once at the next step
    Impulse,        // impulse / mass, at once
    Acceleration,   // acceleration x fixed step, ignoring mass
    VelocityChange, // added to the velocity as it is
};

} // namespace Engine
