#include "platform/slicer/detail/SliceWork.h"

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/slicer/MeshSlicer.h"

namespace Engine::detail {

namespace {

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Flattens the submeshes into one triangle list: submeshes of 6 and 3 entries give 9, in submesh
// order.
std::shared_ptr<const CollisionMesh> CollisionOf(const SliceMesh& m) {
    auto c = std::make_shared<CollisionMesh>();
    c->vertices = m.vertices;
    c->uv = m.uv;
    size_t count = 0;
    for (const auto& s : m.subMeshes)
        count += s.size();
    c->triangles.reserve(count);
    for (const auto& s : m.subMeshes)
        c->triangles.insert(c->triangles.end(), s.begin(), s.end());
    return c;
}

} // namespace

bool SliceWork::AnyCut() const {
    for (const MeshPart& m : meshes) {
        if (m.outcome.Cut()) return true;
    }
    return false;
}

void SliceWork::RunOrWait() {
    Run();
    std::unique_lock lock(doneMutex_);
    doneSignal_.wait(lock, [this] { return done.load(std::memory_order_acquire); });
}

void SliceWork::Finished() {
    {
        std::lock_guard lock(doneMutex_);
        done.store(true, std::memory_order_release);
    }
    doneSignal_.notify_all();
}

void SliceWork::Run() {
    if (claimed_.exchange(true, std::memory_order_acq_rel)) return;
    try {
        if (dropped.load(std::memory_order_acquire)) {
            Finished();
            return;
        }
        if (alongside) alongside();
        auto start = std::chrono::steady_clock::now();
        for (MeshPart& m : meshes) {
            if (m.source) {
                m.mesh = SliceMesh::From(*m.source);
                m.source.reset();
            }
            m.outcome = MeshSlicer::Cut(m.mesh, m.localPlane, cap);
            using Status = MeshSliceOutcome::Status;
            if (m.outcome.status == Status::Invalid || m.outcome.status == Status::TooLarge)
                throw std::runtime_error("mesh " + std::to_string(&m - meshes.data()) + ": " + m.outcome.reason);
            if (m.outcome.status == Status::NotCrossed && !m.mesh.vertices.empty())
                m.wholeOnPositive = m.localPlane.GetDistanceToPoint(m.mesh.vertices.front()) > 0;
        }
        cutSeconds = Since(start);
        start = std::chrono::steady_clock::now();
        std::vector<std::shared_ptr<const CollisionMesh>> negative(meshes.size()), positive(meshes.size());
        for (ShapePart& s : shapes) {
            const MeshPart& m = meshes[s.mesh];
            if (!m.outcome.Cut()) continue;
            if (!negative[s.mesh]) negative[s.mesh] = CollisionOf(m.outcome.negative);
            if (!positive[s.mesh]) positive[s.mesh] = CollisionOf(m.outcome.positive);
            // A part can come out without triangles (a cut that only grazes); it gets no shape.
            if (negative[s.mesh]->TriangleCount() > 0)
                s.negative = MeshColliderShapes::Build(negative[s.mesh], s.scale);
            if (positive[s.mesh]->TriangleCount() > 0)
                s.positive = MeshColliderShapes::Build(positive[s.mesh], s.scale);
        }
        // Last: the collision copies above read the parts' arrays, which the meshes now take.
        for (MeshPart& m : meshes) {
            if (!m.outcome.Cut()) continue;
            m.negativeMesh = std::make_unique<Mesh>(m.name);
            m.outcome.negative.MoveTo(*m.negativeMesh);
            m.positiveMesh = std::make_unique<Mesh>(m.name);
            m.outcome.positive.MoveTo(*m.positiveMesh);
        }
        shapeSeconds = Since(start);
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown exception";
    }
    Finished();
}

} // namespace Engine::detail
