// The tween facility's per-frame update of many concurrent moves against a plain
// loop doing the same interpolation and writes on the same transforms.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/common/RatioReporter.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

namespace {

constexpr int TweenCount = 1000;
constexpr double Step = 1.0 / 60;
// At 1/60 a step, reaching this duration would take 6e10 updates.
constexpr float Endless = 1e9f; // no tween finishes while the benchmark runs

// The pointers refer to transforms of objects created in the world, so the world has to outlive
// the list. Each target starts at x = i, and both benchmarks move it to the same x, so only y and
// z differ between start and end.
std::vector<Transform*> MakeTargets(World& world) {
    std::vector<Transform*> targets;
    for (int i = 0; i < TweenCount; ++i) {
        Transform& t = world.CreateObject("target").transform();
        t.SetPosition({static_cast<float>(i), 0, 0});
        targets.push_back(&t);
    }
    return targets;
}

void BM_TweensUpdate(benchmark::State& state) {
    World world;
    auto targets = MakeTargets(world);
    Tweens& tweens = Tweens::Of(world);
    for (int i = 0; i < TweenCount; ++i)
        tweens.Move(*targets[i], {static_cast<float>(i), 5, -3}, Endless);
    // No whole frame is run here, so the time step is set by hand, once, before the loop.
    world.clock().deltaTime = Step;
    for (auto _ : state) {
        tweens.Run(FrameStage::Tweens);
        // Makes the compiler treat the written positions as observed, so no iteration's writes can
        // be dropped.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(targets.back()->position());
    state.SetItemsProcessed(state.iterations() * TweenCount);
}
BENCHMARK(BM_TweensUpdate);

// The start is stored once, so each update interpolates from a fixed point and rounding errors do
// not build up in the position. As a float, elapsed would stop growing at 524288, where
// neighbouring values lie 0.0625 apart and adding 1/60 rounds away.
struct PlainMove {
    Transform* target;
    Vector3 from;
    Vector3 to;
    float duration;
    double elapsed;
};

void BM_PlainLoopUpdate(benchmark::State& state) {
    World world;
    auto targets = MakeTargets(world);
    std::vector<PlainMove> moves;
    for (int i = 0; i < TweenCount; ++i)
        moves.push_back({targets[i], targets[i]->position(), {static_cast<float>(i), 5, -3}, Endless, 0});
    for (auto _ : state) {
        for (PlainMove& m : moves) {
            m.elapsed += Step;
            float share = EaseValue(Ease::OutQuad, static_cast<float>(m.elapsed / m.duration));
            m.target->SetPosition(m.from * (1.0f - share) + m.to * share);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(targets.back()->position());
    // One iteration updates all 1,000 targets, so the reported rate is per move.
    state.SetItemsProcessed(state.iterations() * TweenCount);
}
BENCHMARK(BM_PlainLoopUpdate);

} // namespace

int main(int argc, char** argv) {
    return Bench::RunWithRatios(argc, argv, {{"tween update", "BM_TweensUpdate", "BM_PlainLoopUpdate", 2.5}});
}
