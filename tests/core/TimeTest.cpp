#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

struct StepCounter : Component {
    int steps = 0;
    // Starts at a value no step can report, so a probe that never ran is recognisable.
    float lastStepTime = -1;
    void OnPhysicsStep() override {
        ++steps;
        lastStepTime = Time::time();
    }
};

struct FixedStepCase {
    std::vector<double> frames;
    int expectedSteps;
};

class FixedSteps : public ::testing::TestWithParam<FixedStepCase> {};

TEST_P(FixedSteps, CountFollowsAccumulatedTime) {
    World world;
    auto& counter = world.CreateObject("c").AddComponent<StepCounter>();
    for (double dt : GetParam().frames)
        world.RunFrame(dt);
    EXPECT_EQ(counter.steps, GetParam().expectedSteps);
    EXPECT_EQ(world.clock().fixedStepCount, static_cast<uint64_t>(GetParam().expectedSteps));
}

INSTANTIATE_TEST_SUITE_P(Frames, FixedSteps,
                         ::testing::Values(FixedStepCase{{1.0 / 60, 1.0 / 60}, 1},             // 0.033 s
                                           FixedStepCase{std::vector<double>(3, 1.0 / 60), 2}, // exactly 0.05
                                           FixedStepCase{std::vector<double>(6, 1.0 / 60), 5}, // exactly 0.1
                                           FixedStepCase{{0.02}, 1}, FixedStepCase{{0.019}, 0}, FixedStepCase{{0.1}, 5},
                                           FixedStepCase{{2.0}, 16}, // capped at 1/3 s per frame
                                           FixedStepCase{{2.0, 2.0, 2.0}, 50}, FixedStepCase{{0.0, 0.0}, 0}));

TEST(Time, GameTimeScalesAndFixedTimeShowsInsideSteps) {
    World world;
    auto& counter = world.CreateObject("c").AddComponent<StepCounter>();
    world.RunFrame(0.05);
    EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    // The 0.05 s frame holds two steps, at 0.02 and 0.04. Inside a step the time read is that of
    // the step, not the frame's 0.05.
    EXPECT_FLOAT_EQ(counter.lastStepTime, 0.04f);
    Time::SetTimeScale(0.5f);
    world.RunFrame(0.1);
    // Half scale turns the 0.1 s frame into 0.05 s of game time: 0.05 + 0.05 = 0.1, which makes
    // five steps in all. The unscaled clock reaches 0.15.
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.15f);
    EXPECT_EQ(counter.steps, 5);
    Time::SetTimeScale(0);
    // At scale 0 no game time builds up, so no step runs, but the frame is still counted.
    world.RunFrame(0.1);
    EXPECT_EQ(counter.steps, 5);
    EXPECT_EQ(Time::frameCount(), 3u);
}

TEST(RandomSource, RangesAndSeedsBehave) {
    Random::InitState(7);
    std::vector<float> first;
    for (int i = 0; i < 5; ++i)
        first.push_back(Random::Range(1.0f, 2.0f));
    Random::InitState(7);
    for (float f : first)
        EXPECT_EQ(Random::Range(1.0f, 2.0f), f);

    Random::InitState(42);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        int32_t n = Random::Range(3, 6);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 6);
        sawMin |= n == 3;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    EXPECT_LE(glm::length(Random::InsideUnitCircle()), 1.0f);
    EXPECT_NEAR(glm::length(Random::Rotation()), 1.0f, 1e-5f);
}

} // namespace
