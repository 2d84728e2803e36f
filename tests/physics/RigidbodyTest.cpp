/*
 * Runs small worlds frame by frame and checks how rigid bodies, timed destruction and the
 * per-world simulation behave. Forces and velocities are set on components first and take effect
 * when RunFrame steps the physics; the results are then read back from velocity() and the
 * transform. The fixture's fixed step equals the frame time its tests pass, so one frame stands
 * for one step. The lifetime tests count 1/60 s frames instead and use a Ref to see whether an
 * object still exists.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Lifetime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace Engine;

namespace {

class PhysicsRigidbody : public ::testing::Test {
protected:
    void SetUp() override { world.clock().fixedDeltaTime = 0.02; }
    // The transform is placed before the components are added, so the body has its collider and
    // start position by the first step.
    Rigidbody& Body(const Vector3& at) {
        auto& o = world.CreateObject("body");
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>();
        return o.AddComponent<Rigidbody>();
    }
    World world;
};

TEST_F(PhysicsRigidbody, AddForceChangesVelocityOnceAtTheNextStep) {
    struct Case {
        ForceMode mode;
        Vector3 force;
        // Force gives 10 * 0.02 / 2 = 0.1 and Impulse 1 / 2 = 0.5, as an impulse is not scaled by
        // the step. Acceleration ignores mass, 5 * 0.02 = 0.1, and VelocityChange ignores both.
        Vector3 velocity; // mass 2, step 0.02
    };
    const Case cases[] = {
        {ForceMode::Force, {10, 0, 0}, {0.1f, 0, 0}},
        {ForceMode::Impulse, {1, 0, -2}, {0.5f, 0, -1}},
        {ForceMode::Acceleration, {0, 5, 0}, {0, 0.1f, 0}},
        {ForceMode::VelocityChange, {0, 0, 3}, {0, 0, 3}},
    };
    for (const Case& c : cases) {
        auto& rb = Body({0, 0, 0});
        rb.mass = 2;
        rb.useGravity = false;
        rb.AddForce(c.force, c.mode);
        EXPECT_EQ(rb.velocity(), Vector3(0, 0, 0)); // nothing until the step
        world.RunFrame(0.02);
        EXPECT_NEAR(glm::length(rb.velocity() - c.velocity), 0, 1e-5f) << int(c.mode);
        world.RunFrame(0.02); // applied once, not every step
        EXPECT_NEAR(glm::length(rb.velocity() - c.velocity), 0, 1e-5f) << int(c.mode);
        rb.AddForce(c.force, c.mode); // now onto a body that exists
        world.RunFrame(0.02);
        EXPECT_NEAR(glm::length(rb.velocity() - 2.0f * c.velocity), 0, 1e-5f) << int(c.mode);
        // Each case puts its body at the origin, so the last one has to go first or the two boxes
        // would overlap and push each other.
        DestroyNow(rb.sceneObject());
    }
}

TEST_F(PhysicsRigidbody, DynamicBodyFallsOntoTheFloorAndItsTransformFollows) {
    auto& floor = world.CreateObject("floor");
    // Half of the floor's height of 1 is 0.5, so its top face lies at y 0 and a unit box comes to
    // rest with its centre at 0.5.
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().size = {20, 1, 20};
    auto& rb = Body({0, 3, 0});
    world.RunFrame(0.02);
    const float afterOne = rb.transform().position().y;
    EXPECT_LT(afterOne, 3.0f);
    EXPECT_LT(rb.velocity().y, 0);
    // Six simulated seconds leave time to fall, settle and fall asleep.
    for (int i = 0; i < 300; ++i)
        world.RunFrame(0.02);
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(rb.transform().position().x, 0.0f, 0.03f);
    EXPECT_TRUE(rb.IsSleeping());
    // Moved by code: the body continues from there.
    rb.transform().SetPosition({5, 2, 0});
    // The body was asleep, so the move must also wake it: y stays at 2 if it sleeps on.
    world.RunFrame(0.02);
    EXPECT_NEAR(rb.transform().position().x, 5.0f, 1e-4f);
    EXPECT_LT(rb.transform().position().y, 2.0f);
}

TEST_F(PhysicsRigidbody, KinematicAndGravityFreeBodiesStayPut) {
    auto& kinematic = Body({0, 3, 0});
    kinematic.isKinematic = true;
    auto& floating = Body({3, 3, 0});
    floating.useGravity = false;
    for (int i = 0; i < 10; ++i)
        world.RunFrame(0.02);
    // Exact comparison on purpose: even a tiny drift counts as movement here.
    EXPECT_EQ(kinematic.transform().position(), Vector3(0, 3, 0));
    EXPECT_EQ(floating.transform().position(), Vector3(3, 3, 0));
}

TEST_F(PhysicsRigidbody, VelocitySurvivesARebuildOfTheBody) {
    auto& rb = Body({0, 0, 0});
    rb.useGravity = false;
    rb.SetVelocity({1, 0, 0});
    world.RunFrame(0.02);
    rb.sceneObject().AddComponent<SphereCollider>().center = {0, 1, 0}; // rebuilds into a compound body
    world.RunFrame(0.02);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
    // Two steps of 0.02 s at speed 1 make 0.04, so neither step may be lost to the rebuild.
    EXPECT_NEAR(rb.transform().position().x, 0.04f, 1e-4f);
}

TEST(PhysicsLifetime, DestroysItsObjectAfterTheGivenSeconds) {
    World world;
    auto& o = world.CreateObject("chip");
    o.AddComponent<Lifetime>().seconds = 0.5f;
    Ref<SceneObject> ref(&o);
    for (int i = 0; i < 29; ++i)
        world.RunFrame(1.0 / 60); // 0.483 s
    EXPECT_TRUE(ref);
    // Frame 30 lands on 0.5 s, where rounding could decide either way, so the check waits for
    // frame 31 at about 0.517 s.
    for (int i = 0; i < 2; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_FALSE(ref);
}

// Chips are instances of a template kept out of play: each counts from its own creation and takes
// its pushed body with it.
TEST(PhysicsLifetime, AnInstantiatedBodyCountsFromItsOwnCreation) {
    World world;
    Scene& templates = world.CreateUnloadedScene("templates");
    auto& chip = world.CreateObject("chip", &templates);
    chip.AddComponent<BoxCollider>().size = {0.1f, 0.1f, 0.1f};
    chip.AddComponent<Rigidbody>().useGravity = false;
    chip.AddComponent<Lifetime>().seconds = 0.5f;
    for (int i = 0; i < 60; ++i)
        world.RunFrame(1.0 / 60); // the template has existed for a second
    SceneObject& copy = world.Instantiate(chip, nullptr, Vector3(0, 1, 0));
    copy.GetComponent<Rigidbody>()->AddForce({0, 0, 50});
    Ref<SceneObject> ref(&copy);
    for (int i = 0; i < 29; ++i)
        world.RunFrame(1.0 / 60);
    ASSERT_TRUE(ref);
    EXPECT_GT(copy.transform().position().z, 0.0f); // pushed and simulated
    for (int i = 0; i < 2; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(chip.GetComponent<Lifetime>()); // the template stays
    // The template still has its Rigidbody, but FindAll does not count objects of an unloaded
    // scene, so zero means the copy's body is gone.
    EXPECT_EQ(world.FindAll<Rigidbody>().size(), 0u);
}

TEST(PhysicsWorldLifetime, OneSimulationPerWorldGoneWithIt) {
    auto first = std::make_unique<World>();
    PhysicsWorld& a = PhysicsWorld::Of(*first);
    EXPECT_EQ(&PhysicsWorld::Of(*first), &a);
    first->CreateObject("box").AddComponent<BoxCollider>();
    first->RunFrame(0.02);
    EXPECT_EQ(a.EntryCount(), 1u);
    // The reference a dangles from here on and must not be used again.
    first.reset();
    World second;
    // Get only looks, while Of on the next line creates the simulation on first use, so this order
    // matters.
    EXPECT_EQ(second.Get<PhysicsWorld>(), nullptr);
    EXPECT_EQ(PhysicsWorld::Of(second).EntryCount(), 0u);
}

} // namespace
