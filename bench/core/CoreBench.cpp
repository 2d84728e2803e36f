// Engine core operations against hand-written equivalents run in the same process, and
// a frame of many chips while chips come and go against the same frame while none do.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bench/common/RatioReporter.h"
#include "bench/core/EmptyCallbacks.h"
#include "corekit/patterns/MonoSingleton.h"
#include "platform/core/World.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Renderer.h"

using namespace Engine;

namespace {

// ---------------------------------------------------------------- singleton read

struct Settings : CoreKit::MonoSingleton<Settings> {
    int32_t quality = 2;
};

// A load and a branch cost well under a nanosecond; 64 unrolled reads per
// iteration keep the loop's own counter and branch out of the figure.
constexpr int ReadsPerIteration = 64;

Settings* rawSettings = nullptr;

[[gnu::noinline]] Settings& SlowSettings() { return Settings::Instance(); }

inline Settings& RawSettings() {
    if (Settings* s = rawSettings) return *s;
    return SlowSettings();
}

// The memory clobber makes every read reload the cache, as code between reads would.
void BM_SingletonInstance(benchmark::State& state) {
    World world;
    Settings::Instance();
    for (auto _ : state) {
#pragma GCC unroll 64
        for (int i = 0; i < ReadsPerIteration; ++i) {
            benchmark::DoNotOptimize(&Settings::Instance());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * ReadsPerIteration);
}
BENCHMARK(BM_SingletonInstance);

void BM_RawPointerRead(benchmark::State& state) {
    World world;
    rawSettings = &Settings::Instance();
    for (auto _ : state) {
#pragma GCC unroll 64
        for (int i = 0; i < ReadsPerIteration; ++i) {
            benchmark::DoNotOptimize(&RawSettings());
            benchmark::ClobberMemory();
        }
    }
    rawSettings = nullptr;
    state.SetItemsProcessed(state.iterations() * ReadsPerIteration);
}
BENCHMARK(BM_RawPointerRead);

// ---------------------------------------------------------------- instantiate

struct BenchCrate : Component {
    Ref<SceneObject> anchor;
    Vector3 offset{0, 0, 0};
    float weight = 1;
    int32_t slot = 0;
    void Reflect(Fields& f) override {
        f("anchor", anchor);
        f("offset", offset);
        f("weight", weight);
        f("slot", slot);
    }
};

struct BenchLamp : Component {
    Ref<BenchCrate> crate;
    Color tint{1, 1, 1, 1};
    float intensity = 1;
    bool lit = true;
    void Reflect(Fields& f) override {
        f("crate", crate);
        f("tint", tint);
        f("intensity", intensity);
        f("lit", lit);
    }
};

// A root, 7 branches, 6 leaves under each: 50 objects.
constexpr int Branches = 7;
constexpr int LeavesPerBranch = 6;
constexpr int TreeSize = 1 + Branches + Branches * LeavesPerBranch;

int ParentOf(int i) { return i == 0 ? -1 : i <= Branches ? 0 : 1 + (i - 1 - Branches) / LeavesPerBranch; }

// The same tree for the template and for the hand-built copies; the root's crate
// points at the last leaf so one reference crosses the whole tree.
SceneObject& BuildTree(World& world, Scene* scene) {
    std::array<SceneObject*, TreeSize> objects{};
    std::array<BenchCrate*, TreeSize> crates{};
    for (int i = 0; i < TreeSize; ++i) {
        SceneObject& o = world.CreateObject(i == 0 ? "root" : ParentOf(i) == 0 ? "branch" : "leaf", scene);
        objects[i] = &o;
        if (int p = ParentOf(i); p >= 0) o.transform().SetParent(&objects[p]->transform(), false);
        o.transform().SetLocalPosition(Vector3(static_cast<float>(i), 0, 1));
        BenchCrate& crate = o.AddComponent<BenchCrate>();
        crate.anchor = i == 0 ? nullptr : objects[ParentOf(i)];
        crate.offset = Vector3(0, static_cast<float>(i), 0);
        crate.weight = 2.5f;
        crate.slot = i;
        crates[i] = &crate;
        if (i % 2 == 0) {
            BenchLamp& lamp = o.AddComponent<BenchLamp>();
            lamp.crate = crates[i / 2];
            lamp.tint = Color{1, 0.5f, 0.25f, 1};
            lamp.intensity = 3;
        }
    }
    crates[0]->anchor = objects[TreeSize - 1];
    return *objects[0];
}

// Trees are removed in batches so the pauses stay rare; the frame frees them.
constexpr size_t Batch = 16;

void ClearTrees(World& world, std::vector<SceneObject*>& roots) {
    for (SceneObject* r : roots)
        world.DestroyNow(*r);
    roots.clear();
    world.RunFrame(0);
}

void BM_InstantiateTree(benchmark::State& state) {
    // Instantiate copies components through the registry.
    WOODLINE_COMPONENT(BenchCrate);
    WOODLINE_COMPONENT(BenchLamp);
    World world;
    SceneObject& original = BuildTree(world, &world.CreateUnloadedScene("Templates"));
    std::vector<SceneObject*> roots;
    for (auto _ : state) {
        roots.push_back(&world.Instantiate(original));
        if (roots.size() == Batch) {
            state.PauseTiming();
            ClearTrees(world, roots);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * TreeSize);
}
BENCHMARK(BM_InstantiateTree);

void BM_BuildTreeByHand(benchmark::State& state) {
    World world;
    std::vector<SceneObject*> roots;
    for (auto _ : state) {
        roots.push_back(&BuildTree(world, nullptr));
        if (roots.size() == Batch) {
            state.PauseTiming();
            ClearTrees(world, roots);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * TreeSize);
}
BENCHMARK(BM_BuildTreeByHand);

// ---------------------------------------------------------------- frame dispatch

constexpr int FrameComponents = 10000;

void BM_FrameOfIdleComponents(benchmark::State& state) {
    World world;
    world.clock().fixedDeltaTime = 1e9; // no fixed step within the run
    for (int i = 0; i < FrameComponents; ++i)
        world.CreateObject("idle").AddComponent<Bench::IdleComponent>();
    world.RunFrame(1.0 / 60); // first-frame callbacks out of the way
    for (auto _ : state)
        world.RunFrame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * FrameComponents);
}
BENCHMARK(BM_FrameOfIdleComponents);

void BM_VirtualCallLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Bench::Tickable>> targets;
    for (int i = 0; i < FrameComponents; ++i)
        targets.push_back(Bench::MakeIdleTickable());
    for (auto _ : state) {
        for (auto& t : targets)
            t->Tick();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FrameComponents);
}
BENCHMARK(BM_VirtualCallLoop);

// ---------------------------------------------------------------- chip churn

// What a station's chip carries besides its mesh; searched by type every frame as the game would.
struct BenchChip : Component {
    float mass = 0.05f;
    Vector3 size{0.1f, 0.02f, 0.05f};
    int32_t species = 0;
    void Reflect(Fields& f) override {
        f("mass", mass);
        f("size", size);
        f("species", species);
    }
};

constexpr int LiveChips = 2000;
constexpr int ChipsPerFrame = 40;
constexpr int WarmUpFrames = 3 * LiveChips / ChipsPerFrame;

// The frame build frees its draw lists at the top of the heap every frame. Whether glibc hands
// that memory back to the kernel, to fault it in again page by page in the next frame, depends on
// where the heap happens to end, which any allocation anywhere moves: a swing of a third of the
// frame between two builds of the same code. The chip benchmarks keep freed memory instead.
void KeepFreedMemory() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

// A lit stage with a floor and LiveChips chips copied from one template; the renderer keeps
// its null backend, so a frame gathers the draws and draws nothing.
struct ChipStage {
    ChipStage() : renderer(world) {
        KeepFreedMemory();
        world.clock().fixedDeltaTime = 1e9; // no fixed step: no physics system takes part
        auto& cam = world.CreateObject("Camera").AddComponent<Camera>();
        cam.transform().SetPosition({0, 6, -8});
        cam.transform().SetEulerAngles({35, 0, 0});
        world.CreateObject("Light").AddComponent<Light>().transform().SetEulerAngles({50, 30, 0});
        auto& floor = world.CreateObject("Floor");
        floor.AddComponent<MeshFilter>().mesh = plane.get();
        floor.AddComponent<MeshRenderer>().SetSharedMaterial(&material);

        SceneObject& chip = world.CreateObject("Chip", &world.CreateUnloadedScene("Templates"));
        chip.transform().SetLocalScale({0.1f, 0.02f, 0.05f});
        chip.AddComponent<MeshFilter>().mesh = cube.get();
        auto& r = chip.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(&material);
        r.receiveShadows = false; // chips shade the floor, not each other
        chip.AddComponent<BenchChip>();
        chipTemplate = &chip;
        for (int i = 0; i < LiveChips; ++i)
            AddChip();
        world.RunFrame(1.0 / 60); // first-frame callbacks out of the way
        // Every live chip is replaced a few times first, so both benchmarks walk chips spread over
        // the heap as a played level's are, not the tidy block made above.
        for (int i = 0; i < WarmUpFrames; ++i) {
            Churn();
            Frame();
        }
    }
    void AddChip() {
        const float x = static_cast<float>(next % 50) * 0.1f - 2.5f;
        const float z = static_cast<float>((next / 50) % 40) * 0.1f;
        ++next;
        chips.push_back(&world.Instantiate(*chipTemplate, nullptr, Vector3(x, 0.5f, z)));
    }
    // The oldest chips leave at the end of the frame, as Destroy removes them; new ones come in now.
    void Churn() {
        for (int i = 0; i < ChipsPerFrame; ++i) {
            world.Destroy(*chips.front());
            chips.pop_front();
        }
        for (int i = 0; i < ChipsPerFrame; ++i)
            AddChip();
    }
    // The engine's share of a frame: the loop (the renderer simulates particles), the frame the
    // renderer would draw, and the searches by type the game makes each frame.
    void Frame() {
        world.RunFrame(1.0 / 60);
        RenderFrame f = renderer.BuildFrame();
        benchmark::DoNotOptimize(f.opaque.data());
        benchmark::DoNotOptimize(Camera::Main());
        benchmark::DoNotOptimize(world.FindAll<BenchChip>().size());
        benchmark::DoNotOptimize(world.FindFirst<BenchChip>());
    }

    std::unique_ptr<Mesh> cube = MeshPrimitives::Cube();
    std::unique_ptr<Mesh> plane = MeshPrimitives::Plane();
    Material material{Shader::Lit(), "Oak"};
    World world;
    Renderer renderer;
    SceneObject* chipTemplate = nullptr;
    std::deque<SceneObject*> chips;
    int next = 0;
};

// Manual time: each benchmark times the frames only, so the chips' creation can be left out or put in.
template <class Fn> double Seconds(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ChipFrameSteady(benchmark::State& state) {
    ChipStage s;
    for (auto _ : state)
        state.SetIterationTime(Seconds([&] { s.Frame(); }));
    state.counters["chips"] = static_cast<double>(s.chips.size());
}
BENCHMARK(BM_ChipFrameSteady)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The chips come and go as a station's script would make them: the frame removes the 40 oldest at
// its end; the 40 new ones are copied in before it, untimed, as the game's own work.
void BM_ChipFrameWithChurn(benchmark::State& state) {
    ChipStage s;
    for (auto _ : state) {
        s.Churn();
        state.SetIterationTime(Seconds([&] { s.Frame(); }));
    }
    state.counters["chips"] = static_cast<double>(s.chips.size());
}
BENCHMARK(BM_ChipFrameWithChurn)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The same frame with the 40 copies timed too.
void BM_ChipFrameWithChurnAndCopies(benchmark::State& state) {
    ChipStage s;
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] {
            s.Churn();
            s.Frame();
        }));
    }
    state.counters["chips"] = static_cast<double>(s.chips.size());
}
BENCHMARK(BM_ChipFrameWithChurnAndCopies)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    RegisterRenderComponents();
    WOODLINE_COMPONENT(BenchChip);
    return Bench::RunWithRatios(
        argc, argv,
        {
            {"Instance", "BM_SingletonInstance", "BM_RawPointerRead", 1.5},
            {"Instantiate", "BM_InstantiateTree", "BM_BuildTreeByHand", std::nullopt},
            {"frame", "BM_FrameOfIdleComponents", "BM_VirtualCallLoop", 2.0},
            {"chip churn", "BM_ChipFrameWithChurn/manual_time", "BM_ChipFrameSteady/manual_time", 1.2},
            {"chip churn with the copies", "BM_ChipFrameWithChurnAndCopies/manual_time",
             "BM_ChipFrameSteady/manual_time", std::nullopt},
        });
}
