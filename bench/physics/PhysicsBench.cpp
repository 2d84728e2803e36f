// The physics layer against work done without it in the same run: fixed steps
// of a chip pile through the engine against raw Bullet stepping the same
// bodies, and mesh ray casts with UV against a brute-force triangle loop.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "bench/common/RawBulletWorld.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace Engine;

namespace {

constexpr int LiveChips = 2000;
constexpr int ChipsPerStep = 40;
constexpr float Step = 0.02f;
constexpr float ChipSize = 0.2f;
// Sixty steps replace 60 * 40 = 2,400 chips, more than the 2,000 live ones, so no chip of the
// initial mass spawn is left when timing starts.
constexpr int WarmSteps = 60;

// The same spawn points on both sides: a spread over a 40 x 40 floor, dropped from 1..5.
Vector3 SpawnPoint(uint32_t n) {
    // The multiply spreads neighbouring n over the 32 bits before the xorshift rounds draw from
    // them. Zero stays zero through both, so n = 0 gives the corner (-20, 1, -20). Both benchmarks
    // count from 0 and so get the same sequence.
    uint32_t h = n * 2654435761u;
    auto next = [&h] {
        h ^= h << 13;
        h ^= h >> 17;
        h ^= h << 5;
        return float(h % 10000) / 10000.0f;
    };
    // Braced initialisers are evaluated left to right, so x, y and z take the first, second and
    // third draw on every compiler.
    return {next() * 40 - 20, 1 + next() * 4, next() * 40 - 20};
}

// ---------------------------------------------------------------- chips

void BM_ChipsStepLayer(benchmark::State& state) {
    World world;
    world.clock().fixedDeltaTime = Step;
    auto& floor = world.CreateObject("floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {60, 1, 60};
    std::deque<SceneObject*> chips;
    uint32_t spawned = 0;
    auto spawn = [&] {
        auto& chip = world.CreateObject("chip");
        chip.transform().SetPosition(SpawnPoint(spawned++));
        chip.AddComponent<BoxCollider>().size = {ChipSize, ChipSize, ChipSize};
        chip.AddComponent<Rigidbody>().mass = 0.1f;
        chips.push_back(&chip);
    };
    auto step = [&] {
        // The front of the deque is the oldest chip. Pairing each removal with a spawn holds the
        // count at 2,000, and a chip lives 2000 / 40 = 50 steps.
        for (int i = 0; i < ChipsPerStep; ++i) {
            DestroyNow(*chips.front());
            chips.pop_front();
            spawn();
        }
        // The frame time equals the fixedDeltaTime set above, so one frame calls for one fixed
        // step, the counterpart of one stepSimulation call on the raw side.
        world.RunFrame(Step);
    };
    for (int i = 0; i < LiveChips; ++i)
        spawn();
    for (int i = 0; i < WarmSteps; ++i)
        step();
    for (auto _ : state)
        step();
    state.counters["entries"] = double(PhysicsWorld::Of(world).EntryCount());
    state.counters["shapes"] = double(PhysicsWorld::Of(world).SharedShapeCount());
}
BENCHMARK(BM_ChipsStepLayer)->Unit(benchmark::kMillisecond);

// The same world settings as the layer's and, like the layer, one box shape for every chip, so the
// ratio is the layer's own cost.
void BM_ChipsStepRawBullet(benchmark::State& state) {
    Bench::RawBulletWorld raw;
    btDiscreteDynamicsWorld& world = raw.world;
    // Bullet boxes take half extents: 0.2 * 0.5 = 0.1 here, and (30, 0.5, 30) below for the 60 x 1
    // x 60 floor. Centred at y = -0.5, the floor has its top at y = 0.
    btBoxShape chipShape(btVector3(ChipSize, ChipSize, ChipSize) * 0.5f);
    btBoxShape floorShape(btVector3(30, 0.5f, 30));
    btCollisionObject floor;
    floor.setCollisionShape(&floorShape);
    floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Group 1 with mask 5: 1 & 5 is nonzero both ways, so chips meet the floor and each other. The
    // chips must be added with matching values.
    world.addCollisionObject(&floor, 1, 5);
    std::deque<std::unique_ptr<btRigidBody>> chips;
    uint32_t spawned = 0;
    auto spawn = [&] {
        btVector3 inertia;
        // A dynamic body needs its inertia passed in; left at zero, Bullet would give it no
        // angular response and the chips would not tumble.
        chipShape.calculateLocalInertia(0.1f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(0.1f, nullptr, &chipShape, inertia);
        const Vector3 p = SpawnPoint(spawned++);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        chips.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(chips.back().get(), 1, 5);
    };
    auto step = [&] {
        for (int i = 0; i < ChipsPerStep; ++i) {
            // The world holds plain pointers and the deque owns the bodies, so a body leaves the
            // world before pop_front frees it.
            world.removeRigidBody(chips.front().get());
            chips.pop_front();
            spawn();
        }
        // With zero substeps allowed, Bullet advances once by exactly Step instead of gathering
        // time into its own fixed steps.
        world.stepSimulation(Step, 0);
    };
    for (int i = 0; i < LiveChips; ++i)
        spawn();
    for (int i = 0; i < WarmSteps; ++i)
        step();
    for (auto _ : state)
        step();
    // Chips, floor and shapes are declared after the world and so destroyed before it. Taking them
    // out first keeps the world from holding pointers to dead objects.
    for (auto& c : chips)
        world.removeRigidBody(c.get());
    world.removeCollisionObject(&floor);
}
BENCHMARK(BM_ChipsStepRawBullet)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- mesh rays

// A bumpy 20 x 25 grid of quads: 1,000 triangles with texture coordinates.
CollisionMesh Terrain() {
    CollisionMesh m;
    constexpr int W = 20, D = 25;
    for (int z = 0; z <= D; ++z) {
        for (int x = 0; x <= W; ++x) {
            m.vertices.push_back({float(x) - W / 2.0f, 0.3f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.5f),
                                  float(z) - D / 2.0f});
            m.uv.push_back({float(x) / W, float(z) / D});
        }
    }
    for (int z = 0; z < D; ++z) {
        for (int x = 0; x < W; ++x) {
            // A row has W + 1 = 21 vertices, so i + W + 1 is the vertex one row on. For z = 1, x =
            // 2, i is 23 and the triangles are 23, 44, 24 and 24, 44, 45: a shared diagonal and
            // the same winding.
            const int32_t i = z * (W + 1) + x;
            for (int32_t k : {i, i + W + 1, i + 1, i + 1, i + W + 1, i + W + 2})
                m.triangles.push_back(k);
        }
    }
    return m;
}

std::vector<Vector3> RayOrigins() {
    std::vector<Vector3> out;
    for (uint32_t n = 0; n < 256; ++n) {
        const Vector3 p = SpawnPoint(n + 7919);
        // The scaling keeps x within 9 and z within 12 of the centre, inside the terrain's 10 and
        // 12.5. Height 5 is above its 0.3 bumps, so every downward ray has ground under it.
        out.push_back({p.x * 0.45f, 5, p.z * 0.6f});
    }
    return out;
}

void BM_MeshRaycastLayer(benchmark::State& state) {
    World world;
    world.CreateObject("terrain").AddComponent<MeshCollider>().SetMesh(Terrain());
    const auto origins = RayOrigins();
    size_t n = 0, hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += Physics::Raycast(origins[n++ % origins.size()], {0, -1, 0}, hit) ? 1 : 0;
        benchmark::DoNotOptimize(hit.textureCoord);
    }
    // The max guards the division when no iteration ran. As each ray has terrain below it, a rate
    // under 1 means that the layer missed hits.
    state.counters["hitRate"] = double(hits) / double(std::max<size_t>(n, 1));
}
BENCHMARK(BM_MeshRaycastLayer);

void BM_MeshRaycastBruteForce(benchmark::State& state) {
    const CollisionMesh m = Terrain();
    const auto origins = RayOrigins();
    const Vector3 d{0, -1, 0};
    size_t n = 0;
    for (auto _ : state) {
        const Vector3 o = origins[n++ % origins.size()];
        float best = std::numeric_limits<float>::infinity();
        Vector2 uv{0, 0};
        // Möller-Trumbore test on every triangle, with no early exit, since a later triangle may
        // be nearer.
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
            const size_t i0 = size_t(m.triangles[t]), i1 = size_t(m.triangles[t + 1]), i2 = size_t(m.triangles[t + 2]);
            const Vector3 e1 = m.vertices[i1] - m.vertices[i0], e2 = m.vertices[i2] - m.vertices[i0];
            const Vector3 p = glm::cross(d, e2);
            const float det = glm::dot(e1, p);
            // A determinant near zero means that the ray runs parallel to the triangle's plane,
            // and the divisions below would blow up.
            if (std::abs(det) < 1e-12f) continue;
            const Vector3 s = o - m.vertices[i0];
            const float u = glm::dot(s, p) / det;
            const Vector3 q = glm::cross(s, e1);
            const float v = glm::dot(d, q) / det;
            const float dist = glm::dot(e2, q) / det;
            // u, v and 1 - u - v must all be non-negative for the point to lie inside. The last
            // two tests drop hits behind the origin and keep the nearest; on a tie the earlier
            // triangle stays.
            if (u < 0 || v < 0 || u + v > 1 || dist < 0 || dist >= best) continue;
            best = dist;
            // Barycentric blend of the corner coordinates: u = 0.25 and v = 0.5 leave a weight of
            // 0.25 for i0.
            uv = m.uv[i0] * (1 - u - v) + m.uv[i1] * u + m.uv[i2] * v;
        }
        benchmark::DoNotOptimize(uv);
    }
}
BENCHMARK(BM_MeshRaycastBruteForce);

} // namespace

int main(int argc, char** argv) {
    RegisterPhysicsComponents();
    return Bench::RunWithRatios(
        argc, argv,
        {
            {"chip step: layer / raw Bullet", "BM_ChipsStepLayer", "BM_ChipsStepRawBullet", 1.2},
            {"mesh ray with UV: layer / brute force", "BM_MeshRaycastLayer", "BM_MeshRaycastBruteForce", 1.0},
        });
}
