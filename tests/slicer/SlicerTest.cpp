#include <gtest/gtest.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/slicer/Slicer.h"
#include "platform/slicer/detail/WorkerPool.h"

using namespace Engine;

namespace {

// What a cut told the component, in order, and on which thread.
struct Heard {
    std::vector<std::string> calls;
    std::vector<SliceResult> results;
    std::vector<std::thread::id> threads;
    int prepared = 0;
    std::vector<std::thread::id> workerTasks; // where each attempt's worker task ran
    bool taskBeforeAnswer = true;             // every answer found its task done
    int workerDelayMs = 0;                    // a slow worker, as on a busy machine
};
// The log is created on first use and outlives each test. The worker task and the callback lambda
// capture nothing and reach it through this function, so they still work when the component or its
// World is gone.
Heard& Log_() {
    static Heard h;
    return h;
}

class TestSliceable : public Sliceable {
protected:
    SliceAttempt PrepareData(const Plane& plane) override {
        ++Log_().prepared;
        return {std::make_shared<SliceComponentManager>(sceneObject(), plane,
                                                        sceneObject().GetComponentsInSubtree<Collider>()),
                plane, std::string("extra"), [] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(Log_().workerDelayMs));
                    Log_().workerTasks.push_back(std::this_thread::get_id());
                }};
    }
    void OnSliceFinished(const SliceResult& r) override {
        Log_().taskBeforeAnswer = Log_().taskBeforeAnswer && Log_().workerTasks.size() == size_t(Log_().prepared);
        Log_().calls.push_back("finished");
        Log_().results.push_back(r);
        Log_().threads.push_back(std::this_thread::get_id());
    }
};

class TriggerCount : public Component {
public:
    int begins = 0;
    void OnTriggerBegin(Ref<Collider>) override { ++begins; }
};

class Slicing : public ::testing::Test {
protected:
    // The log is static and still holds the previous test's entries, so it is reset here. The
    // fixed step equals the 0.02 s passed to RunFrame, which gives each frame time for one physics
    // step.
    void SetUp() override {
        WOODLINE_COMPONENT(TestSliceable);
        WOODLINE_COMPONENT(TriggerCount);
        Log_() = {};
        Log::Clear();
        world.clock().fixedDeltaTime = 0.02;
        material = Ref<Material>(&RenderAssets::Of(world).Keep(std::make_unique<Material>()));
        cutMaterial = Ref<Material>(&RenderAssets::Of(world).Keep(std::make_unique<Material>()));
    }

    // A unit cube under a holder at the origin, with a renderer, a box collider and the sliceable.
    TestSliceable& MakePiece(bool asynchronous = true, std::unique_ptr<Mesh> mesh = MeshPrimitives::Cube()) {
        // The parent lets tests check that the copy lands beside the original, and lets them
        // destroy the piece by way of its holder.
        auto& holder = world.CreateObject("holder");
        auto& piece = world.CreateObject("piece");
        piece.transform().SetParent(&holder.transform(), false);
        // The ray test casts with the mask 1u << 6, so a part that lost this layer would not be
        // hit.
        piece.SetLayer(6);
        piece.AddComponent<MeshFilter>().mesh = Ref<Mesh>(&RenderAssets::Of(world).Keep(std::move(mesh)));
        piece.AddComponent<MeshRenderer>().SetSharedMaterial(material);
        piece.AddComponent<BoxCollider>();
        auto& s = piece.AddComponent<TestSliceable>();
        s.asynchronous = asynchronous;
        s.cutMaterial = cutMaterial;
        return s;
    }

    // Records the second of the two answers; OnSliceFinished records the first.
    Sliceable::Callback Callback() {
        return [](const SliceResult&) { Log_().calls.push_back("callback"); };
    }

    // Finishes a running cut: the worker ends, the next frame puts it in place.
    void Settle() {
        // The wait has to come first: a frame run while the worker is still busy would find no
        // finished cut to put in place.
        Slicer::Of(world).WaitForWorkers();
        world.RunFrame(0.02);
    }

    // Declared before the materials, so it is destroyed after the Refs that point into its assets.
    World world;
    Ref<Material> material, cutMaterial;
    // The plane x = 0 facing +x, so the positive part of a centred unit cube is x from 0 to 0.5
    // and the negative part is x from -0.5 to 0.
    const Plane atZero{{1, 0, 0}, 0.0f};
};

TEST_F(Slicing, AsynchronousCutFinishesOnTheMainThreadInTheNextUpdateAndAnswersTwice) {
    TestSliceable& s = MakePiece();
    SceneObject& piece = s.sceneObject();
    // Counted before the cut because the cut changes the components of the original as well.
    const size_t components = piece.components().size();
    s.SliceAsync(atZero, 7, Callback());
    EXPECT_EQ(Log_().prepared, 1);
    EXPECT_TRUE(Log_().calls.empty()); // nothing answered inside the request
    Settle();
    ASSERT_EQ(Log_().calls, (std::vector<std::string>{"finished", "callback"}));
    EXPECT_EQ(Log_().threads[0], std::this_thread::get_id());

    const SliceResult& r = Log_().results[0];
    ASSERT_TRUE(r.sliced);
    // The original object stays on as the negative part; only the positive part is a new object.
    EXPECT_EQ(r.negative.Get(), &piece);
    ASSERT_TRUE(r.positive);
    EXPECT_EQ(r.positive->transform().parent(), piece.transform().parent());
    EXPECT_EQ(std::any_cast<std::string>(r.additionalData), "extra");
    // The copy carries every component (the owner of its cut mesh besides).
    EXPECT_GE(r.positive->components().size(), components);
    EXPECT_TRUE(r.positive->GetComponent<TestSliceable>());

    const Mesh& neg = *piece.GetComponent<MeshFilter>()->mesh;
    const Mesh& pos = *r.positive->GetComponent<MeshFilter>()->mesh;
    EXPECT_NEAR(neg.bounds().max.x, 0, 1e-4);
    EXPECT_NEAR(neg.bounds().min.x, -0.5, 1e-4);
    EXPECT_NEAR(pos.bounds().min.x, 0, 1e-4);
    EXPECT_NEAR(pos.bounds().max.x, 0.5, 1e-4);
    // The cap is the last sub-mesh, drawn with the cut-face material.
    for (SceneObject* part : {&piece, r.positive.Get()}) {
        const auto& filter = *part->GetComponent<MeshFilter>();
        const auto& mats = part->GetComponent<MeshRenderer>()->sharedMaterials;
        EXPECT_EQ(filter.mesh->subMeshCount(), 2);
        EXPECT_FALSE(filter.mesh->GetTriangles(1).empty());
        // Materials pair with sub-meshes by index, so the one original material stays first and
        // the cut-face material is added behind it for the cap.
        ASSERT_EQ(mats.size(), 2u);
        EXPECT_EQ(mats.back(), cutMaterial);
        EXPECT_EQ(mats.front(), material);
    }
    EXPECT_EQ(Slicer::Of(world).PendingCount(), 0u);
}

// However slow the worker, the cut lands in the frame after the request: the main thread waits.
TEST_F(Slicing, ACutLandsInTheNextFrameEvenWhenItsWorkerIsSlow) {
    TestSliceable& s = MakePiece();
    Log_().workerDelayMs = 150;
    s.SliceAsync(atZero, 1, Callback());
    world.RunFrame(0.02);
    Log_().workerDelayMs = 0;
    ASSERT_EQ(Log_().calls, (std::vector<std::string>{"finished", "callback"}));
    EXPECT_TRUE(Log_().results[0].sliced);
    EXPECT_EQ(Slicer::Of(world).PendingCount(), 0u);
    EXPECT_GT(Slicer::Of(world).lastTiming().wait, 0.0);
}

#if defined(__linux__)
// Workers are batch threads: one woken mid-frame on the main thread's core waits for the frame instead
// of taking the core from it.
TEST(SlicerWorkers, RunAsBatchThreads) {
    detail::WorkerPool pool(1);
    ASSERT_EQ(pool.ThreadCount(), 1u);
    int policy = -1;
    pool.Post([&policy] {
        sched_param param{};
        pthread_getschedparam(pthread_self(), &policy, &param);
    });
    pool.WaitIdle();
    EXPECT_EQ(policy, SCHED_BATCH);
}
#endif

TEST_F(Slicing, TheAttemptsWorkerTaskRunsWithTheCutBeforeTheAnswer) {
    for (bool asynchronous : {true, false}) {
        SCOPED_TRACE(asynchronous);
        Log_() = {};
        TestSliceable& s = MakePiece(asynchronous);
        s.SliceAsync(atZero, 1, Callback());
        // Completes the asynchronous case; the synchronous one has already answered by now, and
        // the exact counts below show that the extra frame adds no second answer.
        Settle();
        ASSERT_EQ(Log_().workerTasks.size(), 1u);
        // Comparing with the flag checks both ways: a worker thread when asynchronous, the calling
        // thread when not.
        EXPECT_EQ(Log_().workerTasks[0] != std::this_thread::get_id(), asynchronous);
        EXPECT_TRUE(Log_().taskBeforeAnswer);
        ASSERT_EQ(Log_().calls.size(), 2u);
    }
}

// The cut is of the mesh as it was at the request, whatever happens to the mesh while the worker runs.
TEST_F(Slicing, AMeshEditedWhileItsCutRunsIsCutAsItWasAtTheRequest) {
    TestSliceable& s = MakePiece();
    Mesh& mesh = *s.GetComponent<MeshFilter>()->mesh;
    s.SliceAsync(atZero, 1, Callback());
    // The new triangle spans x from 5 to 6, wholly on the positive side of x = 0, so a cut that
    // read it could not give the bounds expected below.
    mesh.SetGeometry({Vector3(5, 5, 5), Vector3(6, 5, 5), Vector3(5, 6, 5)}, {}, {}, {{0, 1, 2}});
    Settle();
    ASSERT_EQ(Log_().results.size(), 1u);
    const SliceResult& r = Log_().results[0];
    ASSERT_TRUE(r.sliced);
    const Bounds neg = s.GetComponent<MeshFilter>()->mesh->bounds();
    const Bounds pos = r.positive->GetComponent<MeshFilter>()->mesh->bounds();
    EXPECT_NEAR(neg.min.x, -0.5, 1e-4);
    EXPECT_NEAR(neg.max.x, 0, 1e-4);
    EXPECT_NEAR(pos.min.x, 0, 1e-4);
    EXPECT_NEAR(pos.max.x, 0.5, 1e-4);
}

TEST_F(Slicing, SynchronousCutAnswersInsideTheRequest) {
    TestSliceable& s = MakePiece(false);
    // No Settle follows: both answers must be there when SliceAsync returns.
    s.SliceAsync(atZero, 3, Callback());
    ASSERT_EQ(Log_().calls, (std::vector<std::string>{"finished", "callback"}));
    EXPECT_TRUE(Log_().results[0].sliced);
}

TEST_F(Slicing, IdAndDelayRules) {
    struct Case {
        int32_t first, second;
        int framesBetween; // 0.02 s each; the minimum delay is 0.5 s
        bool secondAccepted;
    };
    const Case cases[] = {
        {5, 5, 0, false},                    // one id cuts an object once
        {5, 5, 40, false},                   // however late
        {5, 9, 0, true},                     // another id cuts it again at once
        {0, 0, 5, false},                    // id 0 waits for the delay
        {0, 0, 30, true},  {5, 0, 5, false}, // the delay counts from any accepted request
        {0, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second) + " after " +
                     std::to_string(c.framesBetween) + " frames");
        Log_() = {};
        TestSliceable& s = MakePiece(false);
        s.SliceAsync(atZero, c.first, Callback());
        for (int i = 0; i < c.framesBetween; ++i)
            world.RunFrame(0.02);
        // Still crossing the negative part (the object itself).
        s.SliceAsync(Plane({1, 0, 0}, 0.25f), c.second, Callback());
        EXPECT_EQ(Log_().prepared, c.secondAccepted ? 2 : 1);
        EXPECT_EQ(Log_().results.size(), c.secondAccepted ? 2u : 1u);
        if (c.secondAccepted) {
            EXPECT_TRUE(Log_().results.back().sliced);
        }
    }
}

TEST_F(Slicing, CopyRemembersTheCutSoTheSameIdLeavesItAlone) {
    TestSliceable& s = MakePiece(false);
    s.SliceAsync(atZero, 11, Callback());
    Ref<TestSliceable> copy = Log_().results[0].positive->GetComponent<TestSliceable>();
    // This plane is x = 0.25, through the middle of the copy's 0 to 0.5, so only the remembered id
    // can stop the cut. Id 12 with the same plane then succeeds without any frame in between.
    copy->SliceAsync(Plane({1, 0, 0}, -0.25f), 11, Callback());
    EXPECT_EQ(Log_().prepared, 1);
    copy->SliceAsync(Plane({1, 0, 0}, -0.25f), 12, Callback());
    EXPECT_EQ(Log_().prepared, 2);
    EXPECT_TRUE(Log_().results.back().sliced);
}

TEST_F(Slicing, RefusalsAnswerAtOnceWithNotCut) {
    struct Case {
        const char* what;
        Plane plane;
        bool dropMesh;
    };
    // With the cube spanning -0.5 to 0.5, the first plane lies at x = 2 and misses it, and the
    // second lies at x = 0.5, where it meets a face but would leave nothing on the positive side.
    const Case cases[] = {
        {"plane beside the object", Plane({1, 0, 0}, -2.0f), false},
        {"plane touching a face only", Plane({1, 0, 0}, -0.5f), false},
        {"no mesh", Plane({1, 0, 0}, 0.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log_() = {};
        // Asynchronous on purpose: the answer is expected without Settle, so these refusals must
        // be made within the request and not left to a worker.
        TestSliceable& s = MakePiece(true);
        if (c.dropMesh) s.GetComponent<MeshFilter>()->mesh = {};
        const size_t objects = world.ObjectCount();
        s.SliceAsync(c.plane, 1, Callback());
        ASSERT_EQ(Log_().calls, (std::vector<std::string>{"finished", "callback"}));
        EXPECT_FALSE(Log_().results[0].sliced);
        EXPECT_FALSE(Log_().results[0].positive);
        // The attempt's extra data comes back even when nothing was cut.
        EXPECT_EQ(std::any_cast<std::string>(Log_().results[0].additionalData), "extra");
        EXPECT_EQ(world.ObjectCount(), objects);
        EXPECT_EQ(Slicer::Of(world).PendingCount(), 0u);
    }
}

TEST_F(Slicing, AWorkerFailureIsALoggedNotCut) {
    TestSliceable& s = MakePiece(true);
    // A child the slicer refuses on the worker (non-finite input) fails the whole cut.
    auto bad = MeshPrimitives::Cube();
    auto v = bad->vertices();
    // One NaN coordinate is enough. The piece's own mesh stays valid, so the failure can only come
    // from the child.
    v[0].y = std::numeric_limits<float>::quiet_NaN();
    bad->SetVertices(std::move(v));
    auto& child = world.CreateObject("bad");
    child.transform().SetParent(&s.transform(), false);
    child.AddComponent<MeshFilter>().mesh = Ref<Mesh>(&RenderAssets::Of(world).Keep(std::move(bad)));
    // Taken after the child is added, so that an equal count later means the failed cut left no
    // copy behind.
    const size_t objects = world.ObjectCount();
    s.SliceAsync(atZero, 1, Callback());
    Settle();
    ASSERT_EQ(Log_().calls, (std::vector<std::string>{"finished", "callback"}));
    EXPECT_FALSE(Log_().results[0].sliced);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "the cut failed"));
    EXPECT_EQ(world.ObjectCount(), objects);
    // The uncut cube has four vertices for each of its six faces, 24 in all.
    EXPECT_EQ(s.GetComponent<MeshFilter>()->mesh->vertexCount(), 24); // left as it was
}

TEST_F(Slicing, AnObjectGoneWhileItsCutRunsIsDropped) {
    enum class Gone { Object, Component, SceneReload };
    for (Gone gone : {Gone::Object, Gone::Component, Gone::SceneReload}) {
        SCOPED_TRACE(int(gone));
        Log_() = {};
        TestSliceable& s = MakePiece();
        // Fetched while the piece still exists. Every case below destroys the component, so s must
        // not be used after the switch.
        SceneObject& holder = s.transform().parent()->sceneObject();
        s.SliceAsync(atZero, 1, Callback());
        switch (gone) {
        case Gone::Object:
            world.DestroyNow(holder);
            break;
        case Gone::Component:
            // The object and its mesh live on here, but with the component gone there is nothing
            // left to answer, and the callback is dropped too.
            world.DestroyNow(s);
            break;
        case Gone::SceneReload:
            for (auto& root : world.RootObjects(world.ActiveScene()))
                world.DestroyNow(*root);
            break;
        }
        Settle();
        // A second frame gives a late answer the chance to show up before the log is checked.
        world.RunFrame(0.02);
        EXPECT_TRUE(Log_().calls.empty());
        EXPECT_EQ(Slicer::Of(world).PendingCount(), 0u);
    }
}

TEST_F(Slicing, AWorldGoneWhileACutRunsLeavesNothingBehind) {
    {
        World other;
        other.clock().fixedDeltaTime = 0.02;
        auto& piece = other.CreateObject("piece");
        piece.AddComponent<MeshFilter>().mesh = Ref<Mesh>(&RenderAssets::Of(other).Keep(MeshPrimitives::Cube()));
        piece.AddComponent<MeshCollider>();
        piece.AddComponent<TestSliceable>().SliceAsync(atZero, 1, Callback());
    } // the World, its slicer and the object go; the worker finishes on its own
    // The slicer that started the cut went with its World, so the wait goes through the fixture's
    // World.
    Slicer::Of(world).WaitForWorkers();
    EXPECT_TRUE(Log_().calls.empty());
}

TEST_F(Slicing, BothPartsGetCollidersThatFitTheirOwnMesh) {
    TestSliceable& s = MakePiece();
    SceneObject& piece = s.sceneObject();
    s.GetComponent<BoxCollider>()->isTrigger = false;
    s.SliceAsync(atZero, 1, Callback());
    Settle();
    ASSERT_TRUE(Log_().results.at(0).sliced);
    SceneObject& copy = *Log_().results[0].positive;
    // The copy's half now covers x from 2 to 2.5, which leaves a gap where the cube's right half
    // used to be.
    copy.transform().SetLocalPosition({2, 0, 0}); // slide the right part away
    world.RunFrame(0.02);

    for (SceneObject* part : {&piece, &copy}) {
        EXPECT_FALSE(part->GetComponent<BoxCollider>());
        Ref<MeshCollider> mc = part->GetComponent<MeshCollider>();
        ASSERT_TRUE(mc);
        EXPECT_TRUE(mc->prebuiltShapes()); // the worker's shapes, not a rebuild on the main thread
        EXPECT_EQ(mc->sharedMesh, part->GetComponent<MeshFilter>()->mesh);
    }
    // Rays from above on layer 6 find each part where its own mesh is, with texture coordinates.
    struct Ray {
        float x;
        SceneObject* expected;
    };
    // The ray at 0.25 would hit if the original had kept a collider for the whole cube. The one at
    // 2.75 passes beyond the copy's end at 2.5.
    for (const Ray& ray : {Ray{-0.25f, &piece}, Ray{0.25f, nullptr}, Ray{2.25f, &copy}, Ray{2.75f, nullptr}}) {
        SCOPED_TRACE(ray.x);
        RaycastHit hit;
        const bool found = Physics::Raycast({ray.x, 5, 0}, {0, -1, 0}, hit, 10, 1u << 6);
        ASSERT_EQ(found, ray.expected != nullptr);
        if (!found) continue;
        EXPECT_EQ(&hit.collider->sceneObject(), ray.expected);
        EXPECT_GE(hit.triangleIndex, 0);
        EXPECT_NE(hit.textureCoord, Vector2(0, 0));
        EXPECT_NEAR(hit.point.y, 0.5f, 1e-3);
    }

    // A trigger meeting either part still hears it.
    auto& probe = world.CreateObject("probe");
    probe.AddComponent<SphereCollider>().isTrigger = true;
    probe.GetComponent<SphereCollider>()->radius = 0.1f;
    auto& count = probe.AddComponent<TriggerCount>();
    // With radius 0.1 the probe covers -0.4 to -0.2 inside the original, then 2.2 to 2.4 inside
    // the copy. Moving it up to y = 3 in between ends the first contact, so each part gives one
    // begin.
    for (float x : {-0.3f, 2.3f}) {
        probe.transform().SetPosition({x, 0, 0});
        world.RunFrame(0.02);
        probe.transform().SetPosition({0.9f, 3, 0});
        world.RunFrame(0.02);
    }
    EXPECT_EQ(count.begins, 2);
}

TEST_F(Slicing, ADescendantOnOneSideMovesWithItsPart) {
    TestSliceable& s = MakePiece(false);
    auto& child = world.CreateObject("knob");
    child.transform().SetParent(&s.transform(), false);
    // At scale 0.1 the knob covers x from 0.35 to 0.45, clear of the plane at x = 0, so it is
    // assigned to one side and not cut.
    child.transform().SetLocalPosition({0.4f, 0, 0});
    child.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    child.AddComponent<MeshFilter>().mesh = Ref<Mesh>(&RenderAssets::Of(world).Keep(MeshPrimitives::Cube()));
    child.AddComponent<BoxCollider>();
    s.SliceAsync(atZero, 1, Callback());
    ASSERT_TRUE(Log_().results.at(0).sliced);
    SceneObject& copy = *Log_().results[0].positive;
    ASSERT_EQ(copy.transform().childCount(), 1u);
    SceneObject& copiedKnob = copy.transform().GetChild(0).sceneObject();
    // The knob lies right of the plane: the copy keeps it whole, the original loses it.
    EXPECT_EQ(copiedKnob.GetComponent<MeshFilter>()->mesh->vertexCount(), 24);
    // The child object stays under the original, but with an empty mesh and a disabled collider,
    // so it neither draws nor collides there.
    EXPECT_EQ(child.GetComponent<MeshFilter>()->mesh->vertexCount(), 0);
    EXPECT_FALSE(child.GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(copiedKnob.GetComponent<BoxCollider>()->enabled());
}

} // namespace
