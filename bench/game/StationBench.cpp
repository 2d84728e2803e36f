// The paint station's physics step with a piece inside it (40 paint chips instantiated with their
// bodies, one ray per nozzle, the band painted and uploaded) against raw Bullet adding 40 bodies of
// the same shape to a world of the same size and stepping it; and 30 s of game time of the station
// throwing the game's own chip template at pieces passing under it, against the wall clock.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "bench/common/RatioReporter.h"
#include "bench/common/RawBulletWorld.h"
#include "bench/common/RealTime.h"
#include "bench/game/AllComponents.h"
#include "game/flow/GameManager.h"
#include "game/flow/Level.h"
#include "game/flow/UIManager.h"
#include "game/line/Wood.h"
#include "game/stations/Painter.h"
#include "game/stations/PainterTrigger.h"
#include "platform/app/Application.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Lifetime.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/services/AppPaths.h"
#include "platform/services/Haptics.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/TextLabel.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

constexpr float Step = 0.02f;
constexpr float ChipSize = 0.05f;
constexpr float ChipMass = 0.2f;
constexpr float ChipSeconds = 1.0f; // 50 steps of 40 chips: 2000 alive once warm
constexpr int ChipsPerStep = 40;
constexpr int WarmSteps = 60;
constexpr int32_t TextureSize = 512; // the generated wood textures' size
constexpr float Strength = 100;      // GameManager's default sawDustStrength
const Vector3 PiecePosition{0, 0.5f, 0};

// The controller the station reads its chip strength from, with the HUD and layout it expects.
void MakeController(World& world) {
    Scene& templates = world.CreateUnloadedScene("templates");
    auto& hudObj = world.CreateObject("HUD");
    auto& hud = hudObj.AddComponent<UIManager>();
    for (auto* label : {&hud.levelText, &hud.levelCompleteText, &hud.levelFailText, &hud.point})
        *label = world.CreateObject("label").AddComponent<TextLabel>();
    for (int i = 0; i < 4; ++i)
        hud.generalPanels.emplace_back(world.CreateObject("panel"));
    auto& gmObj = world.CreateObject("GameManager");
    gmObj.SetActive(false);
    auto& gm = gmObj.AddComponent<GameManager>();
    gm.levels.emplace_back(world.CreateObject("level", &templates).AddComponent<Level>());
    gm.sawDustStrength = Strength;
    gmObj.SetActive(true);
}

void MakeFloor(World& world) {
    auto& floor = world.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {60, 1, 60};
}

// A paint station at PiecePosition: a trigger volume and two nozzles above it painting opposite sides.
PainterTrigger& MakeStation(World& world, RenderAssets& assets, Ref<Rigidbody> chip) {
    auto& stationObj = world.CreateObject("paint station");
    stationObj.transform().SetPosition(PiecePosition);
    auto& volume = stationObj.AddComponent<BoxCollider>();
    volume.isTrigger = true;
    volume.size = {2, 2, 2};
    auto& station = stationObj.AddComponent<PainterTrigger>();
    auto paint = std::make_unique<Material>();
    paint->SetColor(Color::Red());
    station.paintColor = assets.Keep(std::move(paint));
    station.paintMaterial = chip;
    for (float z : {-0.2f, 0.2f}) {
        auto& n = world.CreateObject("nozzle");
        n.transform().SetParent(&stationObj.transform(), false);
        n.transform().SetLocalPosition({0, 2, z});
        n.AddComponent<Painter>().left = z < 0;
    }
    return station;
}

// A paintable cube under `holder`: tagged "Player", on layer 6, with its own texture.
SceneObject& MakePaintablePiece(World& world, RenderAssets& assets, SceneObject& holder) {
    auto& piece = world.CreateObject("piece");
    piece.transform().SetParent(&holder.transform(), false);
    piece.SetTag("Player");
    piece.SetLayer(Physics::PaintableLayer);
    piece.AddComponent<MeshFilter>().mesh = assets.Keep(MeshPrimitives::Cube());
    auto material = std::make_unique<Material>();
    material->SetMainTexture(assets.Keep(std::make_unique<Texture2D>(TextureSize, TextureSize, Color::White())));
    piece.AddComponent<MeshRenderer>().SetSharedMaterial(assets.Keep(std::move(material)));
    piece.AddComponent<MeshCollider>();
    return piece;
}

void BM_PaintStationStep(benchmark::State& state) {
    const ScratchDir scratch{"woodline-bench-station"};
    const auto data = scratch / "data";
    AppPaths::SetDataDirOverride(data);
    {
        World world;
        world.clock().fixedDeltaTime = Step;
        Random::InitState(1);
        MakeController(world);
        RenderAssets& assets = RenderAssets::Of(world);

        MakeFloor(world);

        Scene& templates = world.CreateUnloadedScene("chips");
        auto& chipObj = world.CreateObject("paint chip", &templates);
        chipObj.AddComponent<BoxCollider>().size = {ChipSize, ChipSize, ChipSize};
        auto& chip = chipObj.AddComponent<Rigidbody>();
        chip.mass = ChipMass;
        chipObj.AddComponent<Lifetime>().seconds = ChipSeconds;

        // The station: a trigger around the piece, two nozzles above it painting opposite sides.
        PainterTrigger& station = MakeStation(world, assets, chip);

        // The piece: a paintable cube on layer 6 with its own texture.
        auto& holder = world.CreateObject("holder");
        holder.transform().SetPosition(PiecePosition);
        SceneObject& piece = MakePaintablePiece(world, assets, holder);
        Wood& wood = piece.AddComponent<Wood>();
        wood.painting = true;

        // Alternating colours keep every stroke a real write of the band and its upload.
        bool flip = false;
        auto step = [&] {
            station.paintColor->SetColor(flip ? Color::Red() : Color(0, 0, 1, 1));
            flip = !flip;
            world.RunFrame(Step);
        };
        for (int i = 0; i < WarmSteps; ++i)
            step();
        const uint64_t tapsBefore = Haptics::TapCount();
        const auto uploadsBefore = wood.texture->TotalUploadedRows();
        for (auto _ : state)
            step();
        if (Haptics::TapCount() - tapsBefore != static_cast<uint64_t>(state.iterations()))
            state.SkipWithError("the station did not paint in every step");
        if (wood.texture->TotalUploadedRows() == uploadsBefore) state.SkipWithError("no band was uploaded");
        state.counters["chips"] = static_cast<double>(world.FindAll<Rigidbody>().size());
    }
    KeyValueStore::Close();
    AppPaths::SetDataDirOverride({});
}
BENCHMARK(BM_PaintStationStep)->Unit(benchmark::kMillisecond);

// The same floor, piece and chip shape in a bare Bullet world; every step adds 40 chips around the
// piece with the push the station gives them and drops the 40 oldest, as their lifetime does.
void BM_PaintStationRawBullet(benchmark::State& state) {
    Bench::RawBulletWorld raw;
    btDiscreteDynamicsWorld& world = raw.world;

    btBoxShape floorShape(btVector3(30, 0.5f, 30));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&floor, 1, 5);
    btBoxShape pieceShape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject piece;
    piece.setCollisionShape(&pieceShape);
    piece.setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(PiecePosition.x, PiecePosition.y, PiecePosition.z)));
    piece.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world.addCollisionObject(&piece, 1, 5);

    btBoxShape chipShape(btVector3(ChipSize, ChipSize, ChipSize) * 0.5f);
    btVector3 inertia;
    chipShape.calculateLocalInertia(ChipMass, inertia);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> unit(-1, 1), half(-0.5f, 0.5f), upper(0.5f, 1);
    std::deque<std::unique_ptr<btRigidBody>> chips;
    const size_t alive = static_cast<size_t>(ChipSeconds / Step) * ChipsPerStep;
    auto step = [&] {
        for (int i = 0; i < ChipsPerStep; ++i) {
            if (chips.size() >= alive) {
                world.removeRigidBody(chips.front().get());
                chips.pop_front();
            }
            float cx, cz;
            do {
                cx = unit(rng);
                cz = unit(rng);
            } while (cx * cx + cz * cz > 1);
            btRigidBody::btRigidBodyConstructionInfo info(ChipMass, nullptr, &chipShape, inertia);
            const btQuaternion turn(btVector3(unit(rng), unit(rng), unit(rng)).safeNormalize(), unit(rng) * SIMD_PI);
            info.m_startWorldTransform =
                btTransform(turn, btVector3(PiecePosition.x + cx / 3, PiecePosition.y, PiecePosition.z + cz / 3));
            auto body = std::make_unique<btRigidBody>(info);
            const btVector3 force(half(rng) * Strength, upper(rng) * Strength, upper(rng) * Strength);
            body->setLinearVelocity(force * Step / ChipMass);
            world.addRigidBody(body.get(), 1, 5);
            chips.push_back(std::move(body));
        }
        world.stepSimulation(Step, 0);
    };
    for (int i = 0; i < WarmSteps; ++i)
        step();
    for (auto _ : state)
        step();
    state.counters["chips"] = static_cast<double>(chips.size());
    for (auto& c : chips)
        world.removeRigidBody(c.get());
    world.removeCollisionObject(&piece);
    world.removeCollisionObject(&floor);
}
BENCHMARK(BM_PaintStationRawBullet)->Unit(benchmark::kMillisecond);

// 30 s of game time at the fixed step: pieces ride through the station one after another, each
// painted for most of its pass; the chips are the game's paint chip template, created, simulated and
// expiring on their own. One item is one game millisecond.
void BM_PaintStationThirtySeconds(benchmark::State& state) {
    constexpr float GameSeconds = 30;
    constexpr float PassSeconds = 4; // one piece from entering to leaving
    constexpr float PassLength = 4;  // metres along x, centred on the station
    const ScratchDir scratch{"woodline-bench-station30"};
    const auto data = scratch / "data";
    AppSettings settings;
    settings.seed = 1;
    settings.dataDir = data.string();
    {
        Application app(settings);
        World& world = app.world();
        world.clock().fixedDeltaTime = Step;
        // As the main scene's settings have it: chips fly through each other.
        Physics::IgnoreLayerCollision(Physics::NoQueriesLayer, Physics::NoQueriesLayer);
        MakeController(world);
        RenderAssets& assets = RenderAssets::Of(world);

        MakeFloor(world);

        auto chip = app.loader().Template("templates/chip-paint-red.template.json").GetComponent<Rigidbody>();
        PainterTrigger& station = MakeStation(world, assets, chip);

        // The belt's piece: moved by code along x; at the end of a pass the next piece starts over.
        auto& holder = world.CreateObject("holder");
        SceneObject& piece = MakePaintablePiece(world, assets, holder);
        piece.AddComponent<Wood>().painting = true;

        const int steps = static_cast<int>(GameSeconds / Step + 0.5f);
        const int passSteps = static_cast<int>(PassSeconds / Step + 0.5f);
        int pass = 0, inPass = 0;
        size_t mostChips = 0;
        const uint64_t tapsBefore = Haptics::TapCount();
        for (auto _ : state) {
            for (int i = 0; i < steps; ++i) {
                if (inPass == passSteps) {
                    inPass = 0;
                    ++pass;
                    // Each piece gets the other paint, so its band is really written.
                    station.paintColor->SetColor(pass % 2 ? Color(0, 0, 1, 1) : Color::Red());
                }
                const float x =
                    -PassLength / 2 + PassLength * static_cast<float>(inPass) / static_cast<float>(passSteps);
                holder.transform().SetPosition(PiecePosition + Vector3(x, 0, 0));
                ++inPass;
                world.RunFrame(Step);
                if (i % 50 == 0) {
                    state.PauseTiming();
                    mostChips = std::max(mostChips, world.FindAll<Rigidbody>().size());
                    state.ResumeTiming();
                }
            }
        }
        const uint64_t taps = Haptics::TapCount() - tapsBefore;
        const size_t alive = world.FindAll<Rigidbody>().size();
        if (taps == 0) state.SkipWithError("the station never painted");
        if (alive >= taps * PainterTrigger::ChipsPerStep) state.SkipWithError("no chip expired");
        state.counters["painting_steps"] =
            benchmark::Counter(static_cast<double>(taps), benchmark::Counter::kAvgIterations);
        state.counters["most_chips"] = static_cast<double>(mostChips);
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * GameSeconds * 1000));
    }
    KeyValueStore::Close();
    AppPaths::SetDataDirOverride({});
}
BENCHMARK(BM_PaintStationThirtySeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(Bench::RealTime)->Name("BM_RealTime")->Iterations(200)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    Bench::RegisterAllComponents();
    return Bench::RunWithRatios(
        argc, argv,
        {{"paint station step / raw Bullet adding 40 bodies", "BM_PaintStationStep", "BM_PaintStationRawBullet", 2.0},
         // a wall millisecond against the wall time of one game millisecond: the speed-up over real time
         {"paint station 30 s speed-up over real time", "BM_RealTime", "BM_PaintStationThirtySeconds", std::nullopt}});
}
