// The answer to one cut request: whether the object was cut, its two parts (the negative part is
// the sliced object itself, the positive part its copy under the same parent), one entry per cut
// mesh and the request's additional data. Depends on SceneObject and MeshSliceResult.
#pragma once

#include <any>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/slicer/MeshSliceResult.h"

namespace Engine {

struct SliceResult {
    bool sliced = false;
    Ref<SceneObject> negative;
    Ref<SceneObject> positive;
    std::vector<MeshSliceResult> meshes;
    std::any additionalData;
};

} // namespace Engine
