// Taking a copy from the pooling manager and returning it, against instantiating the same
// template and destroying the copy, in the same run. Both place the copy and both run the frame
// that frees what was destroyed, so the baseline pays the engine's whole create-and-destroy cycle.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "corekit/pooling/PoolingComponents.h"
#include "corekit/pooling/PoolingManager.h"
#include "platform/core/World.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/Fields.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderComponents.h"

using namespace Engine;

namespace {

// A chip's state: enough fields that copying one costs what a game component costs.
struct ChipState : Component {
    Ref<SceneObject> owner;
    Vector3 push{0, 1, 0};
    float lifeTime = 2;
    int32_t points = 5;
    void Reflect(Fields& f) override {
        f("owner", owner);
        f("push", push);
        f("lifeTime", lifeTime);
        f("points", points);
    }
};

// A sawdust burst: an effect root with its particle system and state, and two shards under it.
SceneObject& BuildTemplate(World& world) {
    SceneObject& root = world.CreateObject("Sawdust", &world.CreateUnloadedScene("Templates"));
    ParticleSystem& effect = root.AddComponent<ParticleSystem>();
    effect.playOnAwake = false;
    effect.bursts = {ParticleBurst{0, 20}};
    root.AddComponent<ChipState>();
    for (int i = 0; i < 2; ++i) {
        SceneObject& shard = world.CreateObject("Shard", &root.scene());
        shard.transform().SetParent(&root.transform(), false);
        shard.transform().SetLocalPosition(Vector3(static_cast<float>(i), 0, 0));
        shard.AddComponent<ChipState>().owner = root;
    }
    return root;
}

// Copies live together in batches, as a burst of effects does; the frame after each batch frees
// the destroyed ones.
constexpr int Batch = 16;

Vector3 Spot(int i) { return Vector3(static_cast<float>(i), 0, 2); }

void BM_PooledTakeAndReturn(benchmark::State& state) {
    WOODLINE_COMPONENT(ChipState);
    World world;
    SceneObject& original = BuildTemplate(world);
    CoreKit::PoolingManager& manager = CoreKit::PoolingManager::Instance();
    const Quaternion turn = Math::AngleAxis(30, Math::Up());
    std::vector<std::shared_ptr<CoreKit::PoolableObject>> live;
    live.reserve(Batch);
    for (auto _ : state) {
        for (int i = 0; i < Batch; ++i)
            live.push_back(manager.GetObject(original, Spot(i), turn));
        for (auto& obj : live)
            manager.ReleaseObject(obj);
        live.clear();
        world.RunFrame(0);
    }
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_PooledTakeAndReturn);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    WOODLINE_COMPONENT(ChipState);
    World world;
    SceneObject& original = BuildTemplate(world);
    const Quaternion turn = Math::AngleAxis(30, Math::Up());
    std::vector<SceneObject*> live;
    live.reserve(Batch);
    for (auto _ : state) {
        for (int i = 0; i < Batch; ++i)
            live.push_back(&Instantiate(original, Spot(i), turn));
        for (SceneObject* obj : live)
            Destroy(*obj);
        live.clear();
        world.RunFrame(0);
    }
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_InstantiateAndDestroy);

} // namespace

int main(int argc, char** argv) {
    Engine::RegisterRenderComponents();
    CoreKit::RegisterPoolingComponents();
    return Bench::RunWithRatios(argc, argv,
                                {
                                    {"pooled copy", "BM_PooledTakeAndReturn", "BM_InstantiateAndDestroy", 0.25},
                                });
}
