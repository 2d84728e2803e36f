// What a Sliceable's PrepareData hands the kit for one accepted cut request: the component
// manager that cuts and checks the object, the world plane, and data of the game's own that comes
// back untouched in the result. Depends on Plane and SliceComponentManager.
#pragma once

#include <any>
#include <memory>

#include "platform/core/Plane.h"
#include "platform/slicer/SliceComponentManager.h"

namespace Engine {

struct SliceAttempt {
    std::shared_ptr<SliceComponentManager> componentManager;
    Plane plane;
    std::any additionalData;
};

} // namespace Engine
