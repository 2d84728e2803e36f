// One cut's plain data, copied out on the main thread and cut on a worker: the meshes in their own
// spaces with their local planes, the collider shapes to build for each part and the parts' new
// meshes, made there too. No Ref inside and nothing another object points to, so the worker may own
// it alone. Depends on SliceMesh, MeshSlicer, MeshColliderShapes and the render Mesh.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Plane.h"
#include "platform/physics/MeshColliderShapes.h"
#include "platform/render/Mesh.h"
#include "platform/slicer/CapOptions.h"
#include "platform/slicer/MeshSliceOutcome.h"
#include "platform/slicer/SliceMesh.h"

namespace Engine::detail {

struct SliceWork {
    struct MeshPart {
        // The render mesh's arrays as they were at the request, shared; copied into `mesh` on the worker.
        std::shared_ptr<const Mesh::Geometry> source;
        SliceMesh mesh;
        Plane localPlane;
        MeshSliceOutcome outcome;
        bool wholeOnPositive = false; // for a mesh the plane does not cross
        std::string name;             // of the mesh cut, for both parts' meshes
        // A cut mesh's parts as render meshes (checked, bounds found), so the apply only hands them over.
        std::unique_ptr<Mesh> negativeMesh, positiveMesh;
    };
    // Shapes for the mesh colliders of one cut mesh's object, at that object's scale.
    struct ShapePart {
        size_t mesh = 0;
        Vector3 scale{1, 1, 1};
        std::shared_ptr<const MeshColliderShapes> negative, positive;
    };

    CapOptions cap;
    std::function<void()> alongside; // the attempt's own worker task, run first
    std::vector<MeshPart> meshes;
    std::vector<ShapePart> shapes;

    // Written by the worker, read by the main thread once `done` is set.
    std::string error;
    double cutSeconds = 0;   // the geometry
    double shapeSeconds = 0; // hulls, triangle meshes and trees of both parts
    std::atomic<bool> done{false};
    std::atomic<bool> dropped{false}; // the object went while queued: skip the work

    // Cuts and builds; never throws: a failure lands in `error`. Runs once, on whichever thread
    // claims it first: a worker, or the main thread when the cut is due and no worker has begun.
    void Run();
    // Runs the work here if nobody has begun it, else waits for the thread that has.
    void RunOrWait();
    bool AnyCut() const;

private:
    void Finished();

    std::atomic<bool> claimed_{false};
    std::mutex doneMutex_;
    std::condition_variable doneSignal_;
};

} // namespace Engine::detail
