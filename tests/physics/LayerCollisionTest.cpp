#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Counts the trigger events its object hears.
class OverlapCounter : public Component {
public:
    int begins = 0, stays = 0, ends = 0;
    void OnTriggerBegin(Ref<Collider>) override { ++begins; }
    void OnTriggerStay(Ref<Collider>) override { ++stays; }
    void OnTriggerEnd(Ref<Collider>) override { ++ends; }
};

class LayerCollisions : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        world.reset();
        world = std::make_unique<World>();
        world->clock().fixedDeltaTime = 0.02;
    }

    SceneObject& Floor(int32_t layer) {
        auto& floor = world->CreateObject("floor");
        floor.SetLayer(layer);
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {10, 1, 10};
        return floor;
    }

    SceneObject& Crate(int32_t layer, float y = 1) {
        auto& crate = world->CreateObject("crate");
        crate.SetLayer(layer);
        crate.transform().SetPosition({0, y, 0});
        crate.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        crate.AddComponent<Rigidbody>();
        return crate;
    }

    SceneObject& Gate(int32_t layer) {
        auto& gate = world->CreateObject("gate");
        gate.SetLayer(layer);
        auto& box = gate.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        gate.AddComponent<OverlapCounter>();
        return gate;
    }

    void Run(int steps) {
        for (int i = 0; i < steps; ++i)
            world->RunFrame(0.02);
    }

    std::unique_ptr<World> world;
};

TEST_F(LayerCollisions, OnlyIgnoredPairsPassThroughEachOther) {
    struct Case {
        int32_t floorLayer, crateLayer;
        std::vector<std::pair<int32_t, int32_t>> ignored;
        bool fallsThrough;
    };
    const Case cases[] = {
        {2, 2, {}, false},
        {2, 2, {{2, 2}}, true},
        {0, 2, {{2, 2}}, false}, // chips ignore chips, never the floor
        {0, 2, {{0, 2}}, true},
        {0, 2, {{2, 0}}, true}, // either order names the same pair
        {31, 5, {{5, 31}, {5, 30}}, true},
        {0, 2, {{0, 1}, {1, 2}, {3, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "floor " << c.floorLayer << ", crate " << c.crateLayer);
        SetUp();
        for (auto [a, b] : c.ignored)
            Physics::IgnoreLayerCollision(a, b);
        Floor(c.floorLayer);
        auto& crate = Crate(c.crateLayer);
        Run(60);
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(c.floorLayer, c.crateLayer), c.fallsThrough);
        EXPECT_EQ(crate.transform().position().y < -1, c.fallsThrough) << crate.transform().position().y;
    }
}

TEST_F(LayerCollisions, IgnoredPairsMeetAsNoTriggerAndAChangeReachesPairsAlreadyTouching) {
    auto& gate = Gate(0);
    auto& counter = *gate.GetComponent<OverlapCounter>();
    auto& other = world->CreateObject("resting");
    other.SetLayer(3);
    other.AddComponent<BoxCollider>();

    Physics::IgnoreLayerCollision(0, 3);
    Run(3);
    EXPECT_EQ(counter.begins + counter.stays + counter.ends, 0);

    // Let back in while overlapping: the pair begins at the next step.
    Physics::IgnoreLayerCollision(0, 3, false);
    Run(3);
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.stays, 2);

    // Ignored again while overlapping: it ends as if the two had parted.
    Physics::IgnoreLayerCollision(3, 0);
    Run(2);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_EQ(counter.stays, 2);
    EXPECT_EQ(PhysicsWorld::Of(*world).OverlapCount(), 0u);
}

TEST_F(LayerCollisions, AChangeReachesBodiesAtRestAndPairsThatStandStill) {
    Floor(0);
    auto& crate = Crate(2, 0.25f);
    Run(150); // settled and asleep
    const float rest = crate.transform().position().y;
    EXPECT_NEAR(rest, 0.25f, 0.05f);
    Physics::IgnoreLayerCollision(0, 2);
    Run(3);
    EXPECT_LT(crate.transform().position().y, rest - 0.01f);

    // A weightless crate sunk halfway into the floor stays put while ignored; let back in, the
    // contact pushes it out although neither moved.
    SetUp();
    Physics::IgnoreLayerCollision(0, 2);
    Floor(0);
    auto& sunk = Crate(2, 0.1f);
    sunk.GetComponent<Rigidbody>()->useGravity = false;
    Run(5);
    EXPECT_NEAR(sunk.transform().position().y, 0.1f, 1e-4f);
    Physics::IgnoreLayerCollision(0, 2, false);
    Run(30);
    EXPECT_GT(sunk.transform().position().y, 0.2f);
}

TEST_F(LayerCollisions, LayersOutsideTheRangeAreRefused) {
    for (auto [a, b] : {std::pair{-1, 0}, std::pair{0, 32}, std::pair{32, 32}}) {
        EXPECT_THROW(Physics::IgnoreLayerCollision(a, b), std::out_of_range);
        EXPECT_THROW(Physics::GetIgnoreLayerCollision(a, b), std::out_of_range);
    }
    // The whole row and column of a layer stay as they were.
    for (int32_t l = 0; l < 32; ++l)
        EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, l));
}

// Bodies on a layer that ignores itself are kept apart from each other in the broadphase: they must
// still meet everything else, whichever was made first, and rejoin each other when let back in.
TEST_F(LayerCollisions, ALayerThatIgnoresItselfStillMeetsTheRestAndRejoinsWhenLetBackIn) {
    Physics::IgnoreLayerCollision(5, 5);
    auto& lower = Crate(5, 0.5f);
    auto& upper = Crate(5, 1.2f);
    auto& gate = Gate(0);
    gate.transform().SetPosition({0, 3, 0});
    Floor(0); // made after the crates
    Run(60);
    // Through each other, onto the floor made later.
    EXPECT_NEAR(lower.transform().position().y, 0.25f, 0.05f);
    EXPECT_NEAR(upper.transform().position().y, 0.25f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, Physics::LayerBit(5)));
    EXPECT_NEAR(hit.point.y, 0.5f, 0.05f);

    // A trigger on another layer sees one of them pass.
    auto& counter = *gate.GetComponent<OverlapCounter>();
    auto& falling = Crate(5, 3);
    Run(60);
    EXPECT_EQ(counter.begins, 1);
    EXPECT_EQ(counter.ends, 1);
    EXPECT_NEAR(falling.transform().position().y, 0.25f, 0.05f);

    // Let back in while one falls: it lands on the one resting.
    SetUp();
    Physics::IgnoreLayerCollision(5, 5);
    Floor(0);
    Crate(5, 0.25f);
    Run(20);
    auto& late = Crate(5, 2);
    Run(1);
    Physics::IgnoreLayerCollision(5, 5, false);
    Run(120);
    EXPECT_GT(late.transform().position().y, 0.6f);
}

// A scene authors the matrix with a PhysicsSettings component.
// Queries whose mask takes no object of a self-ignoring layer skip those objects' broadphase tree:
// one moved to a layer the mask takes must still answer, and so must one made on it later.
TEST_F(LayerCollisions, ObjectsOfALayerThatIgnoresItselfAnswerQueriesByTheLayerTheyStandOnNow) {
    Physics::IgnoreLayerCollision(5, 5);
    auto& crate = Crate(5, 0.5f);
    Run(1);
    const auto below = [](uint32_t mask) {
        RaycastHit hit;
        return Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, mask) ? hit.collider->sceneObject().name() : "";
    };
    const auto swept = [](uint32_t mask) { return Physics::SphereCastAll({0, 5, 0}, 0.1f, {0, -1, 0}, 10, mask); };
    EXPECT_EQ(below(Physics::LayerBit(3)), "");
    EXPECT_TRUE(swept(Physics::LayerBit(3)).empty());
    EXPECT_EQ(below(Physics::LayerBit(5)), crate.name());

    crate.SetLayer(3);
    EXPECT_EQ(below(Physics::LayerBit(3)), crate.name());
    EXPECT_EQ(swept(Physics::LayerBit(3)).size(), 1u);
    EXPECT_EQ(below(Physics::LayerBit(5)), "");

    Physics::IgnoreLayerCollision(4, 4);
    auto& late = Crate(4, 2);
    late.transform().SetPosition({3, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit, 10, Physics::LayerBit(4)));
    EXPECT_EQ(&hit.collider->sceneObject(), &late);
}

class LayerCollisionScenes : public LayerCollisions {
protected:
    void SetUp() override {
        LayerCollisions::SetUp();
        AssetPaths::SetRoot(root);
        loader = std::make_unique<SceneLoader>(*world);
        loader->Attach();
    }
    void TearDown() override {
        loader.reset();
        AssetPaths::SetRoot({});
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    ScratchDir root{"woodline-layers"};
    std::unique_ptr<SceneLoader> loader;
};

TEST_F(LayerCollisionScenes, TheAuthoredMatrixHoldsAfterALoadUntilAnotherSceneAuthorsOne) {
    Write("chips.json", R"({"objects": [
      {"id": 1, "name": "Settings", "components": [
        {"type": "PhysicsSettings", "fields": {"ignoreLayerCollisions": [[2, 2], [2, 7]]}}]},
      {"id": 2, "name": "lower", "layer": 2, "transform": {"position": [0, 0, 0]},
       "components": [{"type": "BoxCollider"}]},
      {"id": 3, "name": "upper", "layer": 2, "transform": {"position": [0, 1.5, 0]},
       "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}
    ]})");
    Write("plain.json", R"({"objects": [{"id": 1, "name": "Nothing"}]})");
    Write("other.json", R"({"objects": [{"id": 1, "name": "Settings", "components": [
        {"type": "PhysicsSettings", "fields": {"ignoreLayerCollisions": [[4, 1]]}}]}]})");

    // Set by code before the load: the scene's list replaces it.
    Physics::IgnoreLayerCollision(0, 2);
    ASSERT_TRUE(world->LoadSceneNow("chips.json"));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 2));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 2));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 2));
    Run(40);
    EXPECT_LT(world->FindByName("upper")->transform().position().y, -1.0f); // through the lower chip

    ASSERT_TRUE(world->LoadSceneNow("plain.json"));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 2));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(2, 7));

    ASSERT_TRUE(world->LoadSceneNow("other.json"));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(2, 2));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(1, 4));
}

TEST_F(LayerCollisionScenes, AnAuthoredPairOutsideTheRangeIsLoggedAndSkipped) {
    Write("bad.json", R"({"objects": [{"id": 1, "name": "Settings", "components": [
        {"type": "PhysicsSettings", "fields": {"ignoreLayerCollisions": [[2, 40], [3, 3]]}}]}]})");
    ASSERT_TRUE(world->LoadSceneNow("bad.json"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "PhysicsSettings on 'Settings': layer pair [2, 40] is outside 0..31"));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 3));
}

} // namespace
