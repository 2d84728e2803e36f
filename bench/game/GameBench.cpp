// Painting a band of a workpiece texture against a plain memset of the same bytes, a wood grain
// texture read from the cache folder against generating it, and a whole level played headless by
// the built-in player against the wall clock.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "apps/woodline/AutoPlayer.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/RealTime.h"
#include "bench/game/AllComponents.h"
#include "game/content/WoodGrain.h"
#include "game/content/WoodTextureCache.h"
#include "game/content/WoodTextures.h"
#include "game/line/Wood.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

constexpr int32_t Size = 1024;

void BM_PaintHalfBand(benchmark::State& state) {
    World world;
    auto& obj = world.CreateObject("piece");
    auto& renderer = obj.AddComponent<MeshRenderer>();
    auto tex = std::make_unique<Texture2D>(Size, Size, Color(0.87f, 0.72f, 0.53f));
    auto mat = std::make_unique<Material>();
    mat->SetMainTexture(Ref<Texture2D>(&RenderAssets::Of(world).Keep(std::move(tex))));
    renderer.SetSharedMaterial(Ref<Material>(&RenderAssets::Of(world).Keep(std::move(mat))));
    Wood& wood = obj.AddComponent<Wood>();
    world.RunFrame(1.0 / 60); // its first frame: the private texture copy
    bool flip = false;
    for (auto _ : state) {
        // Alternating colours keep every pass a real write.
        wood.Paint({0, 0.5f}, flip ? Color::Red() : Color(0, 0, 1, 1), 0, true);
        flip = !flip;
        benchmark::DoNotOptimize(wood.texture->data());
    }
    state.SetBytesProcessed(state.iterations() * Size * Size / 2 * 4);
}
BENCHMARK(BM_PaintHalfBand);

void BM_MemsetHalfBand(benchmark::State& state) {
    std::vector<uint8_t> pixels(static_cast<size_t>(Size) * Size * 4);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), ++value, pixels.size() / 2);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * Size * Size / 2 * 4);
}
BENCHMARK(BM_MemsetHalfBand);

// Start-up's share of the wood grain: one texture read back from the cache folder against making it.
void BM_WoodGrainGenerated(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(WoodGrain::Generate(WoodKind::Oak, WoodTextures::Size)->data());
}
BENCHMARK(BM_WoodGrainGenerated)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WoodGrainFromCache(benchmark::State& state) {
    const ScratchDir scratch{"woodline-bench-grain"};
    const auto dir = scratch / "cache";
    WoodTextureCache cache(dir);
    cache.Load(WoodKind::Oak, WoodTextures::Size, 1); // writes the file
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.Load(WoodKind::Oak, WoodTextures::Size, 1)->data());
    if (cache.lastSource() != WoodTextureCache::Source::File) state.SkipWithError("the cache file was not used");
}
BENCHMARK(BM_WoodGrainFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();

long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// One whole level: the player plays through the pointer at the fixed headless step.
void BM_LevelHeadless(benchmark::State& state) {
    const ScratchDir scratch{"woodline-bench"};
    const auto data = scratch / "data";
    double gameSeconds = 0;
    for (auto _ : state) {
        // Start-up (assets, the first scene load) is not play; only the frames count.
        state.PauseTiming();
        std::filesystem::remove_all(data);
        AppSettings s;
        s.seed = 1;
        s.dataDir = data.string();
        Application app(s);
        AutoPlayer player(app.world(), false);
        bool ended = false;
        player.onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
            ended = true;
            gameSeconds += r.gameSeconds;
        };
        app.SetLiveInput(&player);
        if (!app.Start()) state.SkipWithError("the main scene did not load");
        state.ResumeTiming();
        HeadlessRunner(app.world()).RunUntil([&] { return ended; }, 20000);
        state.PauseTiming();
        if (!ended) state.SkipWithError("the level did not end");
        state.ResumeTiming();
    }
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKb()) / 1024.0;
    state.SetItemsProcessed(static_cast<int64_t>(gameSeconds * 1000)); // game milliseconds
}
BENCHMARK(BM_LevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(Bench::RealTime)->Name("BM_RealTime")->Iterations(200)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    Bench::RegisterAllComponents();
    return Bench::RunWithRatios(
        argc, argv,
        {// no goal against the memset: the strokes are held to their upload floors
         // in render_bench
         {"paint half band / memset of it", "BM_PaintHalfBand", "BM_MemsetHalfBand", std::nullopt},
         {"wood grain from the cache folder vs generated", "BM_WoodGrainFromCache/real_time",
          "BM_WoodGrainGenerated/real_time", std::nullopt},
         // a wall millisecond against the wall time of one game millisecond: the
         // speed-up over real time
         {.name = "level speed-up over real time",
          .candidate = "BM_RealTime",
          .baseline = "BM_LevelHeadless",
          .goal = 1000.0,
          .bound = Bench::Bound::AtLeast}});
}
