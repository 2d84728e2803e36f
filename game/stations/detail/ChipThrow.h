// The chip the saw, the carver and the paint station throw: an instance of a rigid-body template
// with a random rotation, pushed once. Private to game/stations. Depends on platform/core and
// platform/physics (Rigidbody).
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Rigidbody.h"

namespace StationChips {

// Instantiates `chip`'s object at `at` with a uniformly random rotation and pushes its body once by
// (a, b, c) * strength in the continuous-force mode: a in [-0.5, 0.5], then b and c in [0.5, 1].
void Throw(const Engine::Rigidbody& chip, const Engine::Vector3& at, float strength);

} // namespace StationChips
