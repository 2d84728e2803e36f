// The frames of a real level in which a closed 10,000-triangle workpiece is cut by a knife: the main
// scene at level 1 from a fresh data folder, the run started, a lathe post with Slice in the column
// and a knife trigger on the track ahead of it, every frame timed (headless, fixed step, started at
// 60 Hz) from the start of the run until well after the cut is in place. Prints the longest frame against the median
// and where the longest falls relative to the cut, and beside them a floor: frames that do only the least that
// putting a cut's parts in place must do (see FloorFrame), against which the longest frame is held. Min and median
// of three runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "bench/common/FramePacer.h"
#include "bench/common/SampleReport.h"
#include "bench/game/AllComponents.h"
#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "game/stations/Knife.h"
#include "game/stations/Slice.h"
#include "platform/app/Application.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PixelCopy.h"
#include "platform/render/RenderAssets.h"
#include "platform/slicer/Slicer.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

constexpr double FrameStep = 1.0 / 60.0; // the headless runner's step
constexpr int SettleFrames = 30;         // the level's first frames, before the player starts the run
constexpr int FramesAfterCut = 180;      // three game seconds past the frame that puts the parts in place
constexpr int MaxFrames = 1200;
constexpr float KnifeAhead = 2.0f; // along the track from the post's holder at the start of the run
constexpr int FloorFrames = 15;    // floor frames per run, each after FloorEvery - 1 plain ones
constexpr int FloorEvery = 6;
constexpr int FloorAfterCut = 10; // the floor frames start this many frames after the cut is in place

using Bench::Now;

// A turned post: 50 profile points around in 100 segments, 2 * 49 * 100 side triangles plus both
// end discs, about 10,000 in all; a smooth, slightly waisted outline, so vertices are shared.
std::unique_ptr<Mesh> Post() {
    std::vector<Vector2> profile;
    constexpr int Points = 50;
    for (int i = 0; i < Points; ++i) {
        const float t = float(i) / float(Points - 1);
        profile.push_back({0.5f - 0.08f * std::sin(std::numbers::pi_v<float> * t), t - 0.5f});
    }
    return MeshBuilder::Lathe(profile, 100, MeshBuilder::DefaultCreaseDegrees, "turned post");
}

struct RunFigures {
    double median = 0, longest = 0;
    int longestAt = 0;       // frames after the apply frame (negative: before it)
    int requestToApply = 0;  // frames from the request to the frame that applies it
    double requestFrame = 0; // the frame in which the knife's trigger asked for the cut
    double applyFrame = 0;   // the frame that put the parts in place
    Slicer::Timing timing;
    size_t triangles = 0;
    double floor = 0; // median floor frame
};

// The floor of the frame that puts a cut's parts in place: what no implementation can leave out under
// the game's rules, with everything else already made elsewhere. The copy of the object with all its
// components under the same parent (Instantiate), its collider handed ready shapes, the original's
// collider handed ready shapes too (the two new bodies the step adds), and the copy's first frame
// taking its own texture from pixels copied beforehand; then the frame itself. No geometry, no mesh,
// no shape and no pixel is made on the main thread. Returns the copy, for the caller to remove.
SceneObject& FloorFrame(World& world, SceneObject& left, SceneObject& right, const std::shared_ptr<PixelCopy>& pixels) {
    Transform& t = left.transform();
    SceneObject& copy = world.Instantiate(left, t.parent());
    copy.transform().SetLocalPosition(t.localPosition());
    copy.transform().SetLocalScale(t.localScale());
    MeshCollider& leftCollider = *left.GetComponent<MeshCollider>();
    const MeshCollider& rightCollider = *right.GetComponent<MeshCollider>();
    copy.GetComponent<MeshCollider>()->SetMesh(rightCollider.prebuiltShapes(), right.GetComponent<MeshFilter>()->mesh);
    leftCollider.SetMesh(leftCollider.prebuiltShapes(), left.GetComponent<MeshFilter>()->mesh);
    copy.GetComponent<Wood>()->preparedTexture = pixels;
    world.RunFrame(FrameStep);
    return copy;
}

// Level 1 from a fresh data folder with the post in a holder of its own behind the level's last piece,
// as a template would place it, and a knife on the track ahead of it; the run just started.
struct CutLevel {
    std::unique_ptr<Application> app;
    SceneObject* piece = nullptr;
    Slice* slice = nullptr;
    size_t triangles = 0;
};

void StartLevel(CutLevel& out, const std::filesystem::path& data) {
    AppSettings settings;
    settings.seed = 1;
    settings.dataDir = data.string();
    out.app = std::make_unique<Application>(settings);
    if (!out.app->Start()) {
        std::fprintf(stderr, "the main scene did not load\n");
        std::exit(1);
    }
    World& world = out.app->world();
    for (int i = 0; i < SettleFrames; ++i)
        world.RunFrame(FrameStep);

    GameManager& gm = GameManager::Instance();
    if (gm.woods.empty() || !gm.woodManager) {
        std::fprintf(stderr, "level 1 has no workpieces or no conveyor\n");
        std::exit(1);
    }
    Transform* level = gm.woods.back()->transform().parent()->parent();
    float lastZ = 0;
    for (const auto& w : gm.woods)
        lastZ = std::max(lastZ, w->transform().parent()->localPosition().z);
    RenderAssets& assets = RenderAssets::Of(world);
    auto& holder = world.CreateObject("Holder Post");
    holder.transform().SetParent(level, false);
    holder.transform().SetLocalPosition({0, 0, lastZ + gm.woodManager->woodDistance});
    auto& piece = world.CreateObject("Piece");
    piece.SetTag("Player");
    piece.transform().SetParent(&holder.transform(), false);
    piece.transform().SetLocalPosition({0, 0.45f, 0});
    piece.transform().SetLocalScale({0.55f, 0.9f, 0.55f});
    Ref<Mesh> mesh(&assets.Keep(Post()));
    out.triangles = mesh->triangles().size() / 3;
    piece.AddComponent<MeshFilter>().mesh = mesh;
    piece.AddComponent<MeshRenderer>().SetSharedMaterial(assets.LoadMaterial("materials/wood-pine.material.json"));
    piece.AddComponent<MeshCollider>();
    piece.AddComponent<Wood>().timer = 0.5f;
    Slice& slice = piece.AddComponent<Slice>();
    slice.cutMaterial = assets.LoadMaterial("materials/wood-walnut.material.json");
    // Its first frames: it registers, takes its texture copy and gets its collider, as a piece of
    // the level's own would while the level loads.
    for (int i = 0; i < SettleFrames; ++i)
        world.RunFrame(FrameStep);

    // The start of the run, as the player's first press gives it; the conveyor collects the post.
    gm.StartGame();
    const Vector3 at = piece.transform().position();
    auto& knifeObj = world.CreateObject("Knife");
    knifeObj.transform().SetPosition({at.x + 0.07f, 0.6f, holder.transform().position().z + KnifeAhead});
    auto& blade = knifeObj.AddComponent<BoxCollider>();
    blade.size = {0.02f, 1.2f, 0.3f};
    blade.isTrigger = true;
    knifeObj.AddComponent<Knife>();
    out.piece = &piece;
    out.slice = &slice;
}

// The floor frames, in a second run of the same level and seed, which puts the cut's parts in place in
// the same frame: from FloorAfterCut frames after it, while the level is still doing what it did when
// the cut landed. (Later the front piece reaches the paint station and its chips' contacts would count
// in the floor.) The post keeps the left part; the copy holds the right one.
double MedianFloorFrame(int round, int apply) {
    const ScratchDir scratch{"woodline-bench-slice-floor-" + std::to_string(round)};
    CutLevel level;
    StartLevel(level, scratch / "data");
    World& world = level.app->world();
    // Not timed, so not paced: the slicer waits for its worker when the cut is due, whatever the clock.
    int applied = -1;
    for (int f = 0; f < MaxFrames && applied < 0; ++f) {
        world.RunFrame(FrameStep);
        if (world.FindAll<Slice>().size() > 1) applied = f;
    }
    if (applied != apply) {
        std::fprintf(stderr, "the second run put the cut in place at frame %d, the first at %d\n", applied, apply);
        std::exit(1);
    }
    for (int f = 0; f < FloorAfterCut; ++f)
        world.RunFrame(FrameStep);
    SceneObject& left = *level.piece;
    SceneObject* right = nullptr;
    for (const Ref<Slice>& part : world.FindAll<Slice>()) {
        if (&part->sceneObject() != &left) right = &part->sceneObject();
    }
    std::vector<double> floors;
    Bench::FramePacer pacer(FrameStep);
    for (int f = 0; f < FloorFrames * FloorEvery; ++f) {
        // Made before the clock starts, as a worker would have made it.
        std::shared_ptr<PixelCopy> pixels;
        if (f % FloorEvery == 0) {
            pixels = std::make_shared<PixelCopy>(*left.GetComponent<Wood>()->texture);
            pixels->Run();
        }
        pacer.WaitForFrameStart();
        const double t0 = Now();
        if (!pixels) {
            world.RunFrame(FrameStep);
            continue;
        }
        SceneObject& copy = FloorFrame(world, left, *right, pixels);
        floors.push_back(Now() - t0);
        world.DestroyNow(copy);
    }
    std::sort(floors.begin(), floors.end());
    return floors[floors.size() / 2];
}

RunFigures OneRun(int round) {
    const ScratchDir scratch{"woodline-bench-slice-" + std::to_string(round)};
    RunFigures out;
    int apply = -1;
    {
        CutLevel level;
        StartLevel(level, scratch / "data");
        World& world = level.app->world();
        out.triangles = level.triangles;
        Slicer& slicer = Slicer::Of(world);
        std::vector<double> frames;
        int request = -1;
        // Paced: an unpaced headless loop would run hundreds of frames (and end the level) while the
        // worker cuts, and no frame would meet the worker still busy.
        Bench::FramePacer pacer(FrameStep); // 60 Hz, as the windowed game's frames
        for (int f = 0; f < MaxFrames && (apply < 0 || f < apply + FramesAfterCut); ++f) {
            pacer.WaitForFrameStart();
            const double t0 = Now();
            world.RunFrame(FrameStep);
            frames.push_back(Now() - t0);
            if (request < 0 && slicer.IsCutting(*level.slice)) request = f;
            if (apply < 0 && world.FindAll<Slice>().size() > 1) apply = f;
        }
        if (request < 0 || apply < 0) {
            std::fprintf(stderr, "the post was not cut within %d frames\n", MaxFrames);
            std::exit(1);
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        out.median = sorted[sorted.size() / 2];
        const auto longest = std::max_element(frames.begin(), frames.end());
        out.longest = *longest;
        out.longestAt = int(longest - frames.begin()) - apply;
        out.requestToApply = apply - request;
        out.requestFrame = frames[size_t(request)];
        out.applyFrame = frames[size_t(apply)];
        out.timing = slicer.lastTiming();
        std::printf("  run %d: %zu frames, median %.3f ms, longest %.3f ms at %+d frames from the apply; request frame "
                    "%.3f ms (copy out %.3f), apply frame %.3f ms (apply %.3f, waited %.3f for the worker) %d frames "
                    "later; worker %.3f ms\n",
                    round, frames.size(), out.median * 1e3, out.longest * 1e3, out.longestAt, out.requestFrame * 1e3,
                    out.timing.copyOut * 1e3, out.applyFrame * 1e3, out.timing.apply * 1e3, out.timing.wait * 1e3,
                    out.requestToApply, (out.timing.cut + out.timing.shapes) * 1e3);
    } // one application at a time: the game's managers are the process's
    out.floor = MedianFloorFrame(round, apply);
    std::printf("  run %d: floor frame (copy and two ready bodies only), median of %d from %d frames after the "
                "cut: %.3f ms\n",
                round, FloorFrames, FloorAfterCut, out.floor * 1e3);
    return out;
}

} // namespace

int main() {
    Bench::RegisterAllComponents();
    constexpr int Runs = 3;
    std::vector<double> ratio, longest, median, request, applyFrame, mainPerWorker, floor, floorRatio, wait, overFloor,
        cutOverFloor;
    size_t triangles = 0;
    for (int r = 0; r < Runs; ++r) {
        const RunFigures f = OneRun(r);
        triangles = f.triangles;
        ratio.push_back(f.longest / f.median);
        longest.push_back(f.longest);
        median.push_back(f.median);
        request.push_back(f.requestFrame);
        applyFrame.push_back(f.applyFrame);
        mainPerWorker.push_back((f.timing.copyOut + f.timing.apply) / (f.timing.cut + f.timing.shapes));
        floor.push_back(f.floor);
        floorRatio.push_back(f.floor / f.median);
        overFloor.push_back(f.longest / f.floor);
        cutOverFloor.push_back(std::max(f.requestFrame, f.applyFrame) / f.floor);
        wait.push_back(f.timing.wait);
    }
    std::printf("level 1 with a knife cutting a closed %zu-triangle post, %d runs\n", triangles, Runs);
    Bench::SampleReport report("slice_level_bench");
    report.Add("median frame", median, 1e3, "ms");
    report.Add("longest frame", longest, 1e3, "ms");
    report.Add("frame of the request", request, 1e3, "ms");
    report.Add("frame that puts the parts in place", applyFrame, 1e3, "ms");
    report.Add("cut's main-thread time (copy out, apply) / worker's", mainPerWorker, 1, "x");
    report.Add("main thread's wait for the worker when the cut was due", wait, 1e3, "ms");
    const std::string floorName = "floor frame: copy object, two ready bodies, nothing else";
    report.Add(floorName, floor, 1e3, "ms");
    report.Add("longest / median frame", ratio, 1, "x", 1.5);
    Bench::Figure& overTheFloor = report.Add("longest frame / floor frame", overFloor, 1, "x", 1.2);
    overTheFloor.floorName = floorName;
    overTheFloor.floor = report.ValueOf(floorName);
    overTheFloor.floorUnit = "ms";
    report.Add("floor frame / median frame", floorRatio, 1, "x");
    // The cut's own frames alone: the longest frame above can be any frame of the run.
    report.Add("longer of the request and apply frames / floor frame", cutOverFloor, 1, "x");
    return report.Finish();
}
