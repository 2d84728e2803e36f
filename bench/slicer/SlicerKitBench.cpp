// Main-thread cost of an asynchronous cut of a closed 10,000-triangle piece (copy out, then the
// frame that puts the parts in place and swaps the ready shapes in) against the worker's time for
// the same cut, the collider shapes' build time for the two parts, and the cut's frames in a busy
// test scene paced at its physics step (and its longest frame), against its median frame. Min and
// median of the runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "bench/common/FramePacer.h"
#include "bench/common/SampleReport.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderComponents.h"
#include "platform/slicer/Slicer.h"
#include "platform/slicer/SlicerComponents.h"

using namespace Engine;

namespace {

class BenchSliceable : public Sliceable {
protected:
    SliceAttempt PrepareData(const Plane& plane) override {
        return {std::make_shared<SliceComponentManager>(sceneObject(), plane,
                                                        sceneObject().GetComponentsInSubtree<Collider>()),
                plane,
                {}};
    }
    void OnSliceFinished(const SliceResult&) override {}
};

// A closed sphere of rings x segments quads: 2 * segments * (rings - 1) triangles.
std::unique_ptr<Mesh> Sphere(int rings, int segments) {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int32_t> t;
    v.push_back({0, 0.5f, 0});
    uv.push_back({0.5f, 1});
    for (int r = 1; r < rings; ++r) {
        const float phi = std::numbers::pi_v<float> * float(r) / float(rings);
        for (int s = 0; s < segments; ++s) {
            const float theta = 2 * std::numbers::pi_v<float> * float(s) / float(segments);
            v.push_back(0.5f *
                        Vector3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)));
            uv.push_back({float(s) / float(segments), 1 - float(r) / float(rings)});
        }
    }
    v.push_back({0, -0.5f, 0});
    uv.push_back({0.5f, 0});
    const int32_t bottom = int32_t(v.size()) - 1;
    auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) {
        t.insert(t.end(), {0, at(1, s + 1), at(1, s)});
        t.insert(t.end(), {bottom, at(rings - 1, s), at(rings - 1, s + 1)});
    }
    for (int r = 1; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            t.insert(t.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            t.insert(t.end(), {at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
    }
    for (const Vector3& p : v)
        n.push_back(glm::normalize(p));
    auto m = std::make_unique<Mesh>("bench sphere");
    m->SetVertices(std::move(v));
    m->SetNormals(std::move(n));
    m->SetUV(std::move(uv));
    m->SetTriangles(std::move(t));
    m->RecalculateBounds();
    return m;
}

using Bench::Now;

BenchSliceable& MakePiece(World& world, Ref<Mesh> mesh, const Vector3& at) {
    auto& o = world.CreateObject("piece");
    o.transform().SetPosition(at);
    o.AddComponent<MeshFilter>().mesh = mesh;
    o.AddComponent<MeshRenderer>();
    o.AddComponent<MeshCollider>();
    return o.AddComponent<BenchSliceable>();
}

struct CutFigures {
    double main, worker, shapes, mainRebuild;
};

CutFigures OneCut(int round) {
    World world;
    world.clock().fixedDeltaTime = 0.02;
    Ref<Mesh> mesh(&RenderAssets::Of(world).Keep(Sphere(51, 100)));
    BenchSliceable& s = MakePiece(world, mesh, {0, 0, 0});
    world.RunFrame(0.02);
    world.RunFrame(0.02);
    double t0 = Now();
    s.SliceAsync(Plane({1, 0, 0}, 0.013f * float(round)), round + 1, {});
    const double request = Now() - t0;
    Slicer& slicer = Slicer::Of(world);
    slicer.WaitForWorkers();
    t0 = Now();
    world.RunFrame(0.02); // puts the parts in place; its physics step swaps the shapes in
    const double applyFrame = Now() - t0;
    const Slicer::Timing timing = slicer.lastTiming();
    std::printf("  cut run %d: request %.3f ms (copy out %.3f), apply frame %.3f ms (apply %.3f, waited %.3f)\n", round,
                request * 1e3, timing.copyOut * 1e3, applyFrame * 1e3, timing.apply * 1e3, timing.wait * 1e3);

    // The old path for the same two parts: new meshes on the colliders, hull and tree built inside
    // the physics step on the main thread.
    double rebuild = 0;
    for (auto& c : world.FindAll<MeshCollider>()) {
        CollisionMesh copy = *c->mesh();
        c->SetMesh(std::move(copy));
    }
    t0 = Now();
    world.RunFrame(0.02);
    rebuild = Now() - t0;
    return {request + applyFrame, timing.cut + timing.shapes, timing.shapes, rebuild};
}

constexpr int CutFrame = 120;

struct BusyFigures {
    double cutPerMedian = 0;     // the longer of the request's and the apply's frames / the median
    double longestPerMedian = 0; // any frame: on a shared machine, frames of 0.2 ms are as long as a preemption
};

BusyFigures BusyScene(int round) {
    World world;
    world.clock().fixedDeltaTime = 0.02;
    Ref<Mesh> mesh(&RenderAssets::Of(world).Keep(Sphere(51, 100)));
    BenchSliceable& s = MakePiece(world, mesh, {0, 0, 0});
    // Load for every frame: moving kinematic boxes, as a level's pieces and props.
    std::vector<Transform*> movers;
    for (int i = 0; i < 400; ++i) {
        auto& o = world.CreateObject("mover");
        o.transform().SetPosition({float(i % 20) * 1.5f + 3, 0, float(i / 20) * 1.5f});
        o.AddComponent<BoxCollider>();
        o.AddComponent<Rigidbody>().isKinematic = true;
        movers.push_back(&o.transform());
    }
    std::vector<double> frames;
    // Paced at the physics step, as the game's frames are: unpaced, a frame of 0.1 ms would meet
    // the worker still cutting and wait for it, which no frame of the game does.
    Bench::FramePacer pacer(0.02);
    for (int f = 0; f < 240; ++f) {
        pacer.WaitForFrameStart();
        for (size_t i = 0; i < movers.size(); ++i) {
            Vector3 p = movers[i]->position();
            p.y = 0.5f * std::sin(0.1f * float(f) + float(i));
            movers[i]->SetPosition(p);
        }
        const double t0 = Now();
        world.RunFrame(0.02);
        // Asked for at the end of a frame's work, as a station's trigger asks in the physics step;
        // it lands at the next frame's start.
        if (f == CutFrame) s.SliceAsync(Plane({1, 0, 0}, 0.01f * float(round)), 1, {});
        frames.push_back(Now() - t0);
    }
    const double cut = std::max(frames[CutFrame], frames[CutFrame + 1]);
    std::vector<double> sorted(frames.begin() + 20, frames.end()); // past the first build
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("  busy scene run %d: median frame %.3f ms, the cut's %.3f ms, longest %.3f ms\n", round, median * 1e3,
                cut * 1e3, sorted.back() * 1e3);
    return {cut / median, sorted.back() / median};
}

} // namespace

int main() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterSlicerComponents();
    WOODLINE_COMPONENT(BenchSliceable);
    // One cut first: the workers start and the allocator warms up, as in a game past its first cut.
    OneCut(0);
    constexpr int Runs = 3;
    std::vector<double> main, worker, ratio, shapes, rebuild, cutFrames, longest;
    for (int r = 0; r < Runs; ++r) {
        const CutFigures c = OneCut(r);
        main.push_back(c.main);
        worker.push_back(c.worker);
        ratio.push_back(c.main / c.worker);
        shapes.push_back(c.shapes);
        rebuild.push_back(c.mainRebuild);
        const BusyFigures busy = BusyScene(r);
        cutFrames.push_back(busy.cutPerMedian);
        longest.push_back(busy.longestPerMedian);
    }
    std::printf("asynchronous cut of a closed 10,000-triangle piece, %d runs\n", Runs);
    Bench::SampleReport report("slicer_kit_bench");
    report.Add("main thread per cut (copy out, apply, shape swap)", main, 1e3, "ms");
    report.Add("worker per cut (geometry and shapes)", worker, 1e3, "ms");
    report.Add("ratio main / worker", ratio, 1, "x", 0.1);
    report.Add("collider shapes of the two parts, on the worker", shapes, 1e3, "ms");
    report.Add("for reference: the same shapes rebuilt in the physics step", rebuild, 1e3, "ms");
    report.Add("busy scene with a cut: the cut's frames / median frame", cutFrames, 1, "x", 1.5);
    report.Add("busy scene with a cut: longest / median frame", longest, 1, "x");
    return report.Finish();
}
