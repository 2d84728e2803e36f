#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace Engine;

namespace {

const Vector3 Down{0, -1, 0};

// The collider a ray straight down from (x, from, 0) meets first, and how far it went. Short rays,
// since Bullet's convex ray test loses precision with length.
struct Below {
    std::string name;
    float distance = 0;
};
Below LookDown(float x, float from = 4) {
    RaycastHit hit;
    // A miss gives an empty name and distance 0, so callers test the name to tell a miss from a
    // hit.
    if (!Physics::Raycast({x, from, 0}, Down, hit)) return {};
    return {hit.collider->sceneObject().name(), hit.distance};
}

std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits)
        out.push_back(h.collider->sceneObject().name());
    return out;
}

SceneObject& Node(const char* name, const Vector3& local, Transform* parent) {
    auto& o = CreateObject(name);
    // Passing false keeps the local pose rather than the world pose. The position set next is
    // therefore relative to the parent, or a world position when there is none.
    if (parent) o.transform().SetParent(parent, false);
    o.transform().SetLocalPosition(local);
    return o;
}

TEST(PhysicsSync, AStaticColliderIsFoundWhereItsAncestorsOrNewParentPutIt) {
    // root -> arm (at x 1) -> box (2 further), and an empty `other` at x 10: the box starts at x 3.
    struct Tree {
        SceneObject &root, &arm, &other, &box;
    };
    struct Case {
        const char* label;
        std::function<void(Tree&)> change;
        float x;          // where the box is now
        float top = 0.5f; // its top face
    };
    // Where x comes from: 5 + 2 = 7 for the moved parent, 4 + 1 + 2 = 7 for the grandparent, 1 - 2
    // = -1 after the half turn, 1 + 2 * 2 = 5 when scaled. Keeping the world pose leaves the box
    // at 3 - 10 = -7 from its new parent, so 14 - 7 = 7. Keeping the local pose gives 10 + 2 = 12,
    // or just 2 without a parent.
    const Case cases[] = {
        {"parent moved",
         [](Tree& t) {
             t.arm.transform().SetPosition({5, 0, 0});
         },
         7},
        {"grandparent moved",
         [](Tree& t) {
             t.root.transform().SetLocalPosition({4, 0, 0});
         },
         7},
        {"parent turned",
         [](Tree& t) {
             t.arm.transform().SetEulerAngles({0, 180, 0});
         },
         -1},
        {"parent scaled",
         [](Tree& t) {
             t.arm.transform().SetLocalScale({2, 2, 2});
         },
         5, 1.0f},
        {"new parent, world pose kept, then moved",
         [](Tree& t) {
             t.box.transform().SetParent(&t.other.transform());
             t.other.transform().SetPosition({14, 0, 0});
             t.arm.transform().SetPosition({-20, 0, 0}); // the old parent no longer carries it
         },
         7},
        {"new parent, local pose kept", [](Tree& t) { t.box.transform().SetParent(&t.other.transform(), false); }, 12},
        {"no parent, local pose kept", [](Tree& t) { t.box.transform().SetParent(nullptr, false); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        auto& root = Node("root", {0, 0, 0}, nullptr);
        auto& arm = Node("arm", {1, 0, 0}, &root.transform());
        auto& other = Node("other", {10, 0, 0}, nullptr);
        auto& box = Node("box", {2, 0, 0}, &arm.transform());
        box.AddComponent<BoxCollider>();
        // This query has to come before the change, otherwise the collider would first be built in
        // its final place and the test would not cover an update.
        ASSERT_EQ(LookDown(3).name, "box"); // built and synced where it starts
        Tree tree{root, arm, other, box};
        c.change(tree);
        const Below now = LookDown(c.x);
        EXPECT_EQ(now.name, "box");
        EXPECT_NEAR(now.distance, 4 - c.top, 1e-4f);
        // The old place must be empty too. The nearest cases still clear it: the scaled box spans
        // x 4 to 6 and the parentless one 1.5 to 2.5.
        EXPECT_EQ(LookDown(3).name, "");
    }
}

TEST(PhysicsSync, AStaticColliderRidesOnAFallingBody) {
    World world;
    world.clock().fixedDeltaTime = 0.02;
    auto& body = Node("body", {0, 10, 0}, nullptr);
    body.AddComponent<BoxCollider>();
    body.AddComponent<Rigidbody>();
    // The rider has no Rigidbody of its own; it moves only because its parent's transform follows
    // the simulation.
    auto& rider = Node("rider", {3, 0, 0}, &body.transform());
    rider.AddComponent<BoxCollider>();
    for (int i = 0; i < 30; ++i)
        world.RunFrame(0.02);
    const float y = body.transform().position().y;
    // Stops the test if the body has hardly fallen, since a rider left at its start would then
    // prove nothing.
    ASSERT_LT(y, 9.0f);
    // The ray starts 3 above the body's current height and the rider's top is 0.5 above its
    // centre, which leaves 2.5.
    const Below now = LookDown(3, y + 3);
    EXPECT_EQ(now.name, "rider");
    EXPECT_NEAR(now.distance, 2.5f, 1e-4f);
}

TEST(PhysicsSync, EqualCollidersShareAShapeAndAScaledOneAnswersAtItsOwnSize) {
    enum class Kind { Box, Sphere, Capsule };
    struct Case {
        const char* label;
        Kind kind;
        float top; // of the unscaled collider, above its centre
    };
    const Case cases[] = {{"box", Kind::Box, 0.5f}, {"sphere", Kind::Sphere, 0.5f}, {"capsule", Kind::Capsule, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World world;
        auto make = [&](const char* name, float x) -> SceneObject& {
            auto& o = Node(name, {x, 0, 0}, nullptr);
            switch (c.kind) {
            case Kind::Box:
                o.AddComponent<BoxCollider>();
                break;
            case Kind::Sphere:
                o.AddComponent<SphereCollider>();
                break;
            case Kind::Capsule:
                o.AddComponent<CapsuleCollider>(); // radius 0.5, height 2 along Y
                break;
            }
            return o;
        };
        auto& small = make("small", 0);
        auto& large = make("large", 10);
        PhysicsWorld& physics = PhysicsWorld::Of(world);
        // Brings the colliders into the simulation without running a frame, so the count below
        // already includes both.
        Physics::SyncTransforms();
        EXPECT_EQ(physics.SharedShapeCount(), 1u);

        large.transform().SetLocalScale({3, 3, 3});
        // The small collider must keep its size: scaling the shape both were sharing would change
        // this distance as well.
        EXPECT_NEAR(LookDown(0).distance, 4 - c.top, 1e-4f);
        // For the box 4 - 3 * 0.5 = 2.5, for the capsule 4 - 3 * 1 = 1.
        EXPECT_NEAR(LookDown(10).distance, 4 - 3 * c.top, 1e-4f);
        // A small sphere 1.2 from each centre is inside only the large one (half width 1.5, not 0.5).
        EXPECT_EQ(Names(Physics::SphereCastAll({1.2f, 0, 0}, 0.1f, {1, 0, 0}, 0)), std::vector<std::string>{});
        EXPECT_EQ(Names(Physics::SphereCastAll({11.2f, 0, 0}, 0.1f, {1, 0, 0}, 0)), std::vector<std::string>{"large"});
        EXPECT_EQ(physics.SharedShapeCount(), 2u);

        large.transform().SetLocalScale({1, 1, 1});
        EXPECT_NEAR(LookDown(10).distance, 4 - c.top, 1e-4f);
        // Back at scale 1 the large collider shares the small one's shape again and the scaled
        // shape is dropped.
        EXPECT_EQ(physics.SharedShapeCount(), 1u);
        DestroyNow(small);
        DestroyNow(large);
        // A shape lives only as long as some collider uses it.
        EXPECT_EQ(physics.SharedShapeCount(), 0u);
    }
}

TEST(PhysicsSync, UnderHeldFieldsQueriesStillSeeMovesNewCollidersAndFieldsChangedBeforeOrAfter) {
    World world;
    auto& box = Node("box", {0, 0, 0}, nullptr);
    auto& collider = box.AddComponent<BoxCollider>();
    EXPECT_NEAR(LookDown(0).distance, 3.5f, 1e-4f);
    {
        // A change made before the hold's first query is compared at that query.
        collider.size = {1, 3, 1};
        const PhysicsWorld::HeldFields held(PhysicsWorld::Of(world));
        EXPECT_NEAR(LookDown(0).distance, 2.5f, 1e-4f);
        box.transform().SetPosition({5, 0, 0});
        EXPECT_EQ(LookDown(5).name, "box");
        EXPECT_EQ(LookDown(0).name, "");
        auto& other = Node("other", {8, 0, 0}, nullptr);
        other.AddComponent<BoxCollider>();
        EXPECT_EQ(LookDown(8).name, "other");
    }
    // Once the hold ends, every query compares the fields again.
    collider.size = {1, 1, 1};
    EXPECT_NEAR(LookDown(5).distance, 3.5f, 1e-4f);
    {
        const PhysicsWorld::HeldFields outer(PhysicsWorld::Of(world));
        const PhysicsWorld::HeldFields inner(PhysicsWorld::Of(world));
        collider.size = {1, 5, 1};
        EXPECT_NEAR(LookDown(5).distance, 1.5f, 1e-4f);
    }
}

} // namespace
