// The level with every station (knife, saw, shaper, paint, carver and gauge, polisher, door) played
// by the built-in player: headless against the wall clock, with the process's peak memory, and drawn
// at 540 x 960 on the GL backend (Mesa offscreen; run with LP_NUM_THREADS=2, which main sets unless
// given) for its frames per second over the whole run. Pin the process to one core for the first.
// Beside the headless run, its floor: the same level again, timing only Bullet's own step through
// the library's profile zones, which is what any implementation of this level must spend, and in the
// same plays the physics layer's step around it, less the game's trigger callbacks.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <LinearMath/btQuickprof.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/woodline/AutoPlayer.h"
#include "bench/common/RatioReporter.h"
#include "bench/common/RealTime.h"
#include "bench/game/AllComponents.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GlBackend.h"
#include "platform/render/GlContext.h"
#include "platform/services/KeyValueStore.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

constexpr int32_t EveryStationLevel = 9; // the counter of level 10
bool glAvailable = false;

double PeakResidentMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// A fresh data folder whose store says the level to play.
std::filesystem::path DataAt(int32_t counter) {
    static const ScratchDir scratch{"woodline-station-bench"};
    const auto data = scratch / "data";
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    KeyValueStore::Open(data / "keyvalues.sqlite");
    KeyValueStore::SetInt("LEVEL", counter);
    KeyValueStore::Close();
    return data;
}

// Plays the level once; `frame` runs one frame. Returns the game seconds, or a negative value when
// the level did not end.
template <class Frame> double PlayOnce(AutoPlayer& player, Frame&& frame) {
    bool ended = false;
    double seconds = -1;
    player.onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
        ended = true;
        seconds = r.gameSeconds;
    };
    for (int i = 0; i < 20000 && !ended; ++i)
        frame();
    return seconds;
}

// One headless play of the level from a fresh data folder, the built-in player at the pointer.
struct HeadlessLevel {
    std::filesystem::path data = DataAt(EveryStationLevel);
    std::unique_ptr<Application> app;
    std::unique_ptr<AutoPlayer> player;
    std::unique_ptr<HeadlessRunner> runner;
    bool started = false;

    HeadlessLevel() {
        AppSettings s;
        s.seed = 1;
        s.dataDir = data.string();
        app = std::make_unique<Application>(s);
        player = std::make_unique<AutoPlayer>(app->world(), false);
        app->SetLiveInput(player.get());
        started = app->Start();
        runner = std::make_unique<HeadlessRunner>(app->world());
    }
    ~HeadlessLevel() {
        runner.reset();
        player.reset();
        app.reset();
        KeyValueStore::Close();
    }
    double Play() {
        return PlayOnce(*player, [&] { runner->Run(1); });
    }
};

void BM_EveryStationLevelHeadless(benchmark::State& state) {
    double gameSeconds = 0;
    std::filesystem::path data;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<HeadlessLevel>();
        data = level->data;
        if (!level->started) state.SkipWithError("the main scene did not load");
        state.ResumeTiming();
        const double played = level->Play();
        state.PauseTiming();
        if (played < 0) state.SkipWithError("the level did not end");
        gameSeconds += played;
        level.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove_all(data);
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
    state.SetItemsProcessed(static_cast<int64_t>(gameSeconds * 1000)); // game milliseconds
}
BENCHMARK(BM_EveryStationLevelHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bullet's step, timed through the library's profile zones: the physics layer enters a named zone
// around its whole step, one around its call of Bullet's stepSimulation, and one around the trigger
// callbacks, where the game's stations run (and throw their chips). The zone functions are empty
// unless someone sets them, so the shipped engine pays nothing and only this case listens. Bullet's
// zone holds all the library does in a step, the layer's own broadphase and pair filter it calls
// back included (as any implementation of the level must have some); the layer's own time is the
// step less Bullet's and the callbacks'.
namespace StepClock {
using Clock = std::chrono::steady_clock;
// One timed zone: entered at most once at a time on the main thread (depth counts nesting).
struct Zone {
    const char* name;
    int depth = 0;
    Clock::time_point start{};
    double seconds = 0;
};
Zone bullet{PhysicsWorld::BulletZone}, layer{PhysicsWorld::StepZone}, callbacks{PhysicsWorld::CallbackZone};
// The slicer's workers enter zones of their own; only the main thread's count.
const std::thread::id mainThread = std::this_thread::get_id();
thread_local std::vector<Zone*> open; // per zone entered: the one it started, or null

void Enter(const char* name) {
    if (std::this_thread::get_id() != mainThread) return;
    Zone* started = nullptr;
    for (Zone* z : {&bullet, &layer, &callbacks}) {
        if (std::strcmp(name, z->name) != 0) continue;
        if (z->depth++ == 0) {
            z->start = Clock::now();
            started = z;
        }
    }
    open.push_back(started);
}
void Leave() {
    if (std::this_thread::get_id() != mainThread || open.empty()) return;
    Zone* z = open.back();
    open.pop_back();
    if (z && --z->depth == 0) z->seconds += std::chrono::duration<double>(Clock::now() - z->start).count();
}
void Reset() {
    for (Zone* z : {&bullet, &layer, &callbacks})
        z->seconds = 0;
}
} // namespace StepClock

// Per iteration of the floor's run: the physics layer's own seconds in it, for the case after it.
std::vector<double> layerSeconds;
double layerGameSeconds = 0;

// The floor: the headless level's game milliseconds against the wall time Bullet's steps alone took
// in it. Reported as manual time, so its ratio against the wall clock is the speed-up the library
// alone would allow if everything of ours cost nothing.
void BM_EveryStationLevelBulletStepOnly(benchmark::State& state) {
    double gameSeconds = 0, stepSeconds = 0, wallSeconds = 0, callbackSeconds = 0;
    std::filesystem::path data;
    btEnterProfileZoneFunc* enter = btGetCurrentEnterProfileZoneFunc();
    btLeaveProfileZoneFunc* leave = btGetCurrentLeaveProfileZoneFunc();
    btSetCustomEnterProfileZoneFunc(&StepClock::Enter);
    btSetCustomLeaveProfileZoneFunc(&StepClock::Leave);
    layerSeconds.clear();
    for (auto _ : state) {
        auto level = std::make_unique<HeadlessLevel>();
        data = level->data;
        if (!level->started) state.SkipWithError("the main scene did not load");
        StepClock::Reset();
        const auto begin = std::chrono::steady_clock::now();
        const double played = level->Play();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        if (played < 0) state.SkipWithError("the level did not end");
        gameSeconds += played;
        stepSeconds += StepClock::bullet.seconds;
        callbackSeconds += StepClock::callbacks.seconds;
        layerSeconds.push_back(StepClock::layer.seconds - StepClock::callbacks.seconds);
        state.SetIterationTime(StepClock::bullet.seconds);
        level.reset();
    }
    btSetCustomEnterProfileZoneFunc(enter);
    btSetCustomLeaveProfileZoneFunc(leave);
    std::filesystem::remove_all(data);
    layerGameSeconds = gameSeconds;
    state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
    // Of this run's own wall time, the share Bullet's step took, and the share of the stations'
    // trigger callbacks inside the physics step; the rest is ours or the game's other frame work.
    if (wallSeconds > 0) {
        state.counters["step_share"] = stepSeconds / wallSeconds;
        state.counters["callback_share"] = callbackSeconds / wallSeconds;
    }
    state.SetItemsProcessed(static_cast<int64_t>(gameSeconds * 1000)); // game milliseconds
}
BENCHMARK(BM_EveryStationLevelBulletStepOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The physics layer's whole step in the floor's run above (syncing, Bullet's step, writing back,
// finding trigger pairs), less the trigger callbacks it hands to the game: replayed from what that
// run measured, so the two are times of the same plays.
void BM_EveryStationLevelPhysicsLayer(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        if (i >= layerSeconds.size()) {
            state.SkipWithError("the floor's run did not measure the layer");
            break;
        }
        state.SetIterationTime(layerSeconds[i++]);
    }
    state.SetItemsProcessed(static_cast<int64_t>(layerGameSeconds * 1000)); // game milliseconds
}
BENCHMARK(BM_EveryStationLevelPhysicsLayer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

BENCHMARK(Bench::RealTime)->Name("BM_RealTime")->Iterations(200)->UseManualTime();

// The same level drawn: every frame rendered and read back, as a screen would show it.
void BM_EveryStationLevelRendered(benchmark::State& state) {
    if (!glAvailable) {
        state.SkipWithError("no GL context");
        return;
    }
    double frames = 0, wall = 0;
    double calls = 0, meshTriangles = 0, quadTriangles = 0, mostTriangles = 0;
    std::filesystem::path data;
    for (auto _ : state) {
        data = DataAt(EveryStationLevel);
        AppSettings s;
        s.seed = 1;
        s.dataDir = data.string();
        s.screenWidth = 540;
        s.screenHeight = 960;
        std::unique_ptr<GlContext> context = GlContext::Create(s.screenWidth, s.screenHeight);
        {
            Application app(s);
            GlBackend* gl = nullptr;
            if (context) {
                auto backend = std::make_unique<GlBackend>();
                gl = backend.get();
                app.renderer().SetBackend(std::move(backend));
            }
            AutoPlayer player(app.world(), false);
            app.SetLiveInput(&player);
            if (!app.Start()) state.SkipWithError("the main scene did not load");
            uint64_t n = 0;
            const auto start = std::chrono::steady_clock::now();
            const double played = PlayOnce(player, [&] {
                app.world().RunFrame(1.0 / 60);
                app.renderer().ReadPixels();
                ++n;
                if (gl) {
                    calls += gl->lastMeshCalls();
                    meshTriangles += static_cast<double>(gl->lastMeshTriangles());
                    quadTriangles += static_cast<double>(gl->lastQuadTriangles());
                    const auto all = gl->lastMeshTriangles() + gl->lastQuadTriangles();
                    mostTriangles = std::max(mostTriangles, static_cast<double>(all));
                }
            });
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            frames += static_cast<double>(n);
            if (played < 0) state.SkipWithError("the level did not end");
        } // the app's GL names go before the context
        KeyValueStore::Close();
    }
    std::filesystem::remove_all(data);
    if (wall > 0) state.counters["fps"] = frames / wall;
    if (frames > 0) {
        // Per frame, averaged over the run: what llvmpipe has to transform and set up.
        state.counters["mesh_calls"] = calls / frames;
        state.counters["mesh_tris"] = meshTriangles / frames;
        state.counters["quad_tris"] = quadTriangles / frames;
        state.counters["most_tris"] = mostTriangles;
    }
    state.counters["peak_rss_MiB"] = PeakResidentMiB();
}
BENCHMARK(BM_EveryStationLevelRendered)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    Bench::RegisterAllComponents();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    {
        std::string why;
        glAvailable = GlContext::Create(16, 16, &why) != nullptr;
        std::printf("station_level_bench: GL %s, LP_NUM_THREADS=%s\n",
                    glAvailable ? "offscreen" : ("unavailable: " + why).c_str(), std::getenv("LP_NUM_THREADS"));
    }
    constexpr const char* Floor = "floor: Bullet's step alone, speed-up over real time";
    return Bench::RunWithRatios(
        argc, argv,
        {// a wall millisecond against the wall time of one game millisecond: the speed-up over real time
         {.name = "every-station level speed-up over real time",
          .candidate = "BM_RealTime",
          .baseline = "BM_EveryStationLevelHeadless",
          .goal = 400.0,
          .bound = Bench::Bound::AtLeast,
          .floor = Floor},
         // the same with only Bullet's step counted: with these chips no implementation of the level
         // can be faster than this
         {.name = Floor,
          .candidate = "BM_RealTime",
          .baseline = "BM_EveryStationLevelBulletStepOnly",
          .goal = std::nullopt},
         // Bullet's step against the physics layer's step around it, in the same plays: what our layer
         // adds to Bullet's step (the game's frame work and trigger callbacks are in the first figure)
         {.name = "every-station level: Bullet's step / the physics layer's step",
          .candidate = "BM_EveryStationLevelBulletStepOnly",
          .baseline = "BM_EveryStationLevelPhysicsLayer",
          .goal = 0.9,
          .bound = Bench::Bound::AtLeast,
          .floor = Floor}});
}
