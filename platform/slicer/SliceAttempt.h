// What a Sliceable's PrepareData hands the kit for one accepted cut request: the component
// manager that cuts and checks the object, the world plane, data of the game's own that comes
// back untouched in the result, and work of the game's own for the worker. Depends on Plane and
// SliceComponentManager.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Plane.h"
#include "platform/slicer/SliceComponentManager.h"

namespace Engine {

struct SliceAttempt {
    // Not an aggregate, so `{manager, plane, data}` leaves the worker task out without a warning.
    SliceAttempt(std::shared_ptr<SliceComponentManager> manager = {}, Plane worldPlane = {}, std::any data = {},
                 std::function<void()> workerTask = {})
        : componentManager(std::move(manager)), plane(worldPlane), additionalData(std::move(data)),
          onWorker(std::move(workerTask)) {}

    std::shared_ptr<SliceComponentManager> componentManager;
    Plane plane;
    std::any additionalData;
    // Run on the worker before the cut, so its results are there when the answer comes; it must
    // touch no engine object. Skipped with the cut when the object goes first.
    std::function<void()> onWorker;
};

} // namespace Engine
