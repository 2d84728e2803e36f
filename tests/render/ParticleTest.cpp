#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

using namespace Engine;

namespace {

class RenderParticles : public ::testing::Test {
protected:
    RenderParticles() : renderer(world) {
        auto& p = world.CreateObject("Sparks");
        auto& c = world.CreateObject("Dust");
        c.transform().SetParent(&p.transform());
        parent = &p.AddComponent<ParticleSystem>();
        child = &c.AddComponent<ParticleSystem>();
        for (ParticleSystem* s : {parent, child}) {
            s->playOnAwake = false;
            s->emissionRate = 100;
            s->startLifetime = 2;
        }
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.RunFrame(1.0 / 60);
    }
    World world;
    Renderer renderer;
    ParticleSystem* parent;
    ParticleSystem* child;
};

TEST_F(RenderParticles, PlayWithChildrenRunsTheSubtreeAndTheRendererSimulatesWithGameTime) {
    parent->Play(false);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    Frames(30); // half a second at 100 per second
    // None of the 50 is 2 seconds old yet, so births alone set the count.
    EXPECT_NEAR(parent->particleCount(), 50, 2);

    Time::SetTimeScale(0);
    const int32_t before = parent->particleCount();
    Frames(10);
    EXPECT_EQ(parent->particleCount(), before) << "paused game time emits nothing";
    // The scale is set by a static call and would otherwise outlast this test.
    Time::SetTimeScale(1);
}

TEST_F(RenderParticles, StopBehavioursKeepOrClearTheLiveParticles) {
    parent->Play();
    Frames(20);
    ASSERT_GT(parent->particleCount(), 0);

    parent->Stop(true, StopBehavior::StopEmitting);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_FALSE(child->isEmitting());
    const int32_t left = parent->particleCount();
    EXPECT_GT(left, 0) << "stopping emission keeps the live particles";
    Frames(5);
    EXPECT_EQ(parent->particleCount(), left) << "no new ones";
    // With the 5 before, 155 frames are about 2.58 seconds, longer than a particle's 2.
    Frames(150);
    EXPECT_EQ(parent->particleCount(), 0) << "they die of age";

    parent->Play();
    Frames(10);
    parent->Stop(false, StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_GT(child->particleCount(), 0) << "without children the child keeps going";
    EXPECT_TRUE(child->isPlaying());
}

TEST_F(RenderParticles, BurstsAndANonLoopingCycle) {
    parent->emissionRate = 0;
    parent->looping = false;
    parent->duration = 1;
    parent->bursts = {{0, 7}, {0.5f, 5}};
    parent->Play(false);
    EXPECT_EQ(parent->particleCount(), 7) << "a burst at time 0 leaves on play";
    parent->Simulate(0.6f);
    EXPECT_EQ(parent->particleCount(), 12);
    parent->Simulate(1.0f);
    EXPECT_FALSE(parent->isEmitting()) << "the cycle ended";
    // Ends at 3.6 seconds; the last burst, born at 0.5, has died at 2.5.
    parent->Simulate(2.0f);
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_EQ(parent->particleCount(), 0);
}

} // namespace
