#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace Engine;

namespace {

struct Runner : Component {
    std::vector<std::string> log;

    // The tag is taken by value because the coroutine resumes long after the caller's string is
    // gone.
    Routine Steps(std::string tag) {
        log.push_back(tag + ":start");
        co_await NextFrame{};
        log.push_back(tag + ":frame" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds{0.1f};
        log.push_back(tag + ":after " + std::to_string(Time::frameCount()));
    }
    // Holds a reference across its waits, so the caller's counter must outlive the routine. The
    // first tick comes from the start itself, before any fixed step.
    Routine Forever(int& ticks) {
        for (;;) {
            ++ticks;
            co_await NextFixedStep{};
        }
    }
    Routine Throws() {
        co_await NextFrame{};
        throw std::runtime_error("routine broke");
    }
    Routine StopsItself() {
        log.push_back("before");
        // The routine is executing when it stops itself, so it runs on to the next co_await and is
        // not resumed from there.
        StopRoutine("self");
        co_await NextFrame{};
        log.push_back("never");
    }
};

class Routines : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    World world;
    // Declared after world because its initializer uses it.
    Runner& runner = world.CreateObject("r").AddComponent<Runner>();
};

TEST_F(Routines, FirstStepRunsInsideStartThenWaitsInGameTime) {
    runner.StartRoutine("Steps", runner.Steps("a"));
    EXPECT_EQ(runner.log, std::vector<std::string>{"a:start"});
    world.RunFrame(1.0 / 60); // frame 1
    EXPECT_EQ(runner.log.back(), "a:frame1");
    for (int i = 0; i < 5; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_EQ(runner.log.size(), 2u); // 5 frames = 0.083 s
    world.RunFrame(1.0 / 60);         // frame 7 reaches 0.1 s after frame 1
    EXPECT_EQ(runner.log.back(), "a:after 7");
    EXPECT_FALSE(runner.IsRoutineRunning("Steps"));
}

// The waits read the clock of the routine's own World, not the one made last.
TEST_F(Routines, WaitsCountTheirOwnWorldsFramesWhileANewerOneIsCurrent) {
    World newer;
    for (int i = 0; i < 30; ++i)
        newer.RunFrame(1.0 / 60);
    runner.StartRoutine("Steps", runner.Steps("a"));
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(runner.log.size(), 2u) << "the next frame of its world";
    for (int i = 0; i < 6; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_EQ(runner.log.size(), 3u) << "0.1 s of its world's game time";
    EXPECT_FALSE(runner.IsRoutineRunning("Steps"));
}

TEST_F(Routines, WaitsStretchWithTheTimeScale) {
    Time::SetTimeScale(0.5f);
    runner.StartRoutine("Steps", runner.Steps("a"));
    world.RunFrame(1.0 / 60);
    for (int i = 0; i < 11; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_EQ(runner.log.size(), 2u);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(runner.log.back(), "a:after 13");
}

TEST_F(Routines, StopByNameStopsEveryInstanceOfThatName) {
    int a = 0, b = 0, c = 0;
    runner.StartRoutine("Tick", runner.Forever(a));
    runner.StartRoutine("Tick", runner.Forever(b));
    runner.StartRoutine("Other", runner.Forever(c));
    for (int i = 0; i < 3; ++i)
        world.RunFrame(0.02);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    runner.StopRoutine("Tick");
    EXPECT_FALSE(runner.IsRoutineRunning("Tick"));
    for (int i = 0; i < 3; ++i)
        world.RunFrame(0.02);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 7);
}

TEST_F(Routines, RoutinesEndWhenTheirComponentIsDestroyedOrItsObjectDeactivated) {
    int ticks = 0;
    runner.StartRoutine("Tick", runner.Forever(ticks));
    world.RunFrame(0.02);
    Destroy(runner.sceneObject());
    world.RunFrame(0.02); // the step of this frame still runs
    int atDestroy = ticks;
    world.RunFrame(0.02);
    EXPECT_EQ(ticks, atDestroy);

    auto& other = world.CreateObject("o").AddComponent<Runner>();
    int t2 = 0;
    other.StartRoutine("Tick", other.Forever(t2));
    other.sceneObject().SetActive(false);
    world.RunFrame(0.02);
    // The single tick is from the start. Deactivating the object ended the routine before a fixed
    // step could resume it.
    EXPECT_EQ(t2, 1);
}

TEST_F(Routines, AFailureEndsOnlyThatRoutineAndSelfStopIsSafe) {
    runner.StartRoutine("Throws", runner.Throws());
    runner.StartRoutine("self", runner.StopsItself());
    world.RunFrame(1.0 / 60);
    world.RunFrame(1.0 / 60);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "routine broke"));
    EXPECT_FALSE(runner.IsRoutineRunning("Throws"));
    EXPECT_EQ(runner.log, std::vector<std::string>{"before"});
}

} // namespace
