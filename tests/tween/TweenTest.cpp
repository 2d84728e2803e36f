/*
 * Drives tweens through world frames of 1/60 s and checks where transforms end up, how often
 * completions run and how many tweens stay active. Each test builds a World, fetches its tweens
 * with Tweens::Of, starts some and then steps frames, which is what advances them. Moves and
 * rotations are partly table-driven; the other tests cover easing, time scale, killing and targets
 * destroyed under a running tween. Completion lambdas capture test locals by reference, so the
 * counters must outlive the frames that are run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

namespace {

// Sixty of these steps make one second, so at normal time scale a tween of duration 1 ends on the
// 60th frame and one of 0.5 on the 30th.
constexpr double Frame = 1.0 / 60;

void RunFrames(World& world, int frames) {
    for (int i = 0; i < frames; ++i)
        world.RunFrame(Frame);
}

// The tolerance is absolute and applies to each axis. Passing 0 demands exact equality, which the
// kill test uses to show that a held position did not move at all.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Distance between two angles in degrees, either way round.
float AngleGap(float a, float b) { return std::abs(Math::DeltaAngle(a, b)); }

// ---------------------------------------------------------------- moving

// A child under a shifted parent tells world moves from local ones.
struct MoveCase {
    std::string name;
    // Returns the tween's handle so that the shared test body can attach its completion to
    // whatever kind of move the case starts.
    std::function<Tween(Tweens&, Transform&)> start;
    // With the parent at x 100, a world x of 10 is a local x of -90; checking both ends catches a
    // move that works in the wrong space.
    Vector3 endWorld;
    Vector3 endLocal;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name on failure;
// without it the struct would be shown as raw bytes.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class TweenMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(TweenMove, ReachesItsEndAtItsDurationAndCompletesOnce) {
    World world;
    Transform& parent = world.CreateObject("parent").transform();
    parent.SetPosition({100, 0, 0});
    Transform& t = world.CreateObject("mover").transform();
    // With false the child keeps its local position of zero and so starts at world x 100. The
    // single-axis cases rely on that: WorldY ends at {100, 3, 0}.
    t.SetParent(&parent, false);
    int completions = 0;
    GetParam().start(Tweens::Of(world), t).OnComplete([&] { ++completions; });

    // One frame short of the full second, so the completion must still be waiting; the next single
    // frame brings it.
    RunFrames(world, 59);
    EXPECT_EQ(completions, 0);
    world.RunFrame(Frame);
    EXPECT_EQ(completions, 1);
    ExpectNear(t.position(), GetParam().endWorld);
    ExpectNear(t.localPosition(), GetParam().endLocal);

    // Running past the end shows that the completion does not repeat and that a finished tween is
    // no longer counted as active.
    RunFrames(world, 10);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::Of(world).ActiveCount(), 0u);
}

// Local and world ends differ by the parent's 100 in x, so MoveX to 7 ends at local -93. The
// single-axis cases also require the two other axes to keep their start values.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenMove,
    ::testing::Values(
        MoveCase{"World",
                 [](Tweens& s, Transform& t) {
                     return s.Move(t, {10, 2, 3}, 1);
                 },
                 {10, 2, 3},
                 {-90, 2, 3}},
        MoveCase{"Local",
                 [](Tweens& s, Transform& t) {
                     return s.LocalMove(t, {10, 2, 3}, 1);
                 },
                 {110, 2, 3},
                 {10, 2, 3}},
        MoveCase{"WorldX", [](Tweens& s, Transform& t) { return s.MoveX(t, 7, 1); }, {7, 0, 0}, {-93, 0, 0}},
        MoveCase{"WorldY", [](Tweens& s, Transform& t) { return s.MoveY(t, 3, 1); }, {100, 3, 0}, {0, 3, 0}},
        MoveCase{"LocalZ", [](Tweens& s, Transform& t) { return s.LocalMoveZ(t, 4, 1); }, {100, 0, 4}, {0, 0, 4}}),
    [](const auto& info) { return info.param.name; });

TEST(TweenEase, DefaultIsQuadraticOutAndLinearIsOffered) {
    World world;
    Transform& eased = world.CreateObject("eased").transform();
    Transform& linear = world.CreateObject("linear").transform();
    Tweens& tweens = Tweens::Of(world);
    tweens.MoveX(eased, 10, 1);
    tweens.MoveX(linear, 10, 1).SetEase(Ease::Linear);
    RunFrames(world, 30);
    EXPECT_NEAR(eased.position().x, 7.5f, 1e-3f);
    EXPECT_NEAR(linear.position().x, 5.0f, 1e-3f);
}

// Each tween may write its own axis only: x finishes after 30 frames and has to stay at 4 while y
// runs on to 8. The parameterized cases run under Kinds/TweenMove, so this plain test can share
// the suite name.
TEST(TweenMove, SingleAxisTweensOfOneTargetRunTogether) {
    World world;
    Transform& t = world.CreateObject("mover").transform();
    Tweens& tweens = Tweens::Of(world);
    tweens.MoveX(t, 4, 0.5f);
    tweens.MoveY(t, 8, 1);
    RunFrames(world, 60);
    ExpectNear(t.position(), {4, 8, 0});
}

// At scale 0.5 a frame advances the tween by 1/120 s. Sixty frames therefore cover half of the
// one-second duration, x is 5, and the completion needs sixty more.
TEST(TweenTime, ScaleStretchesTheDuration) {
    World world;
    Time::SetTimeScale(0.5f);
    Transform& t = world.CreateObject("mover").transform();
    bool done = false;
    Tweens::Of(world).MoveX(t, 10, 1).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    RunFrames(world, 60);
    EXPECT_FALSE(done);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-3f);
    RunFrames(world, 60);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(t.position().x, 10.0f);
}

TEST(TweenTime, ZeroDurationCompletesOnTheNextUpdateEvenWhenTimeStands) {
    World world;
    // No scaled time passes at 0, so the completion can only come from a zero duration counting as
    // reached at the first update.
    Time::SetTimeScale(0);
    Transform& t = world.CreateObject("mover").transform();
    int completions = 0;
    Tweens::Of(world).Move(t, {1, 2, 3}, 0).OnComplete([&] { ++completions; });
    // The Move call itself applies nothing and completes nothing, even at zero duration; both wait
    // for the frame below.
    EXPECT_EQ(completions, 0);
    ExpectNear(t.position(), {0, 0, 0});
    world.RunFrame(Frame);
    EXPECT_EQ(completions, 1);
    ExpectNear(t.position(), {1, 2, 3});
}

// Deliberate: a zero-duration tween lands on the next update like any other, so stopping its
// target's tweens before then (the conveyor's re-collection after the saw's slide) drops it unapplied.
TEST(TweenTime, ZeroDurationTweenStoppedBeforeTheNextUpdateNeverLands) {
    World world;
    Transform& t = world.CreateObject("piece").transform();
    Transform& other = world.CreateObject("pivot").transform();
    Tweens& tweens = Tweens::Of(world);
    int completions = 0;
    tweens.LocalRotate(t, Vector3(0, 90, 90), 0).OnComplete([&] { ++completions; });
    tweens.Rotate(other, Vector3(0, 0, -90), 0);
    // Only the piece's tween is dropped, hence the count of 1. The pivot's tween stays and lands
    // in the next frame, which shows that the update did run.
    EXPECT_EQ(tweens.Kill(t), 1);
    world.RunFrame(Frame);
    EXPECT_EQ(completions, 0);
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared, with 1 meaning equal orientation. The constructor takes w first, making this the
    // identity: the piece has not turned.
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), Quaternion(1, 0, 0, 0))), 1.0f, 1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(other.rotation(), Math::Euler({0, 0, -90}))), 1.0f, 1e-6f);
}

// MoveX takes 2 as its start at the call, so halfway to 4 is 3. Had the start been read at the
// first update, from -100, the result would be -48.
TEST(TweenTime, StartValueIsReadWhenTheTweenStarts) {
    World world;
    Transform& t = world.CreateObject("mover").transform();
    t.SetPosition({2, 0, 0});
    Tweens::Of(world).MoveX(t, 4, 1).SetEase(Ease::Linear);
    t.SetPosition({-100, 0, 0}); // moved after the start: the tween overrides it from its own start
    RunFrames(world, 30);
    EXPECT_NEAR(t.position().x, 3.0f, 1e-3f);
}

// ---------------------------------------------------------------- rotating

struct RotateCase {
    std::string name;
    RotateMode mode;
    float midway; // yaw half-way from 350 to 10
};

void PrintTo(const RotateCase& c, std::ostream* os) { *os << c.name; }

class TweenRotate : public ::testing::TestWithParam<RotateCase> {};

// Both modes start at yaw 350 and end at 10, so the end check alone cannot tell them apart; the
// yaw after half the duration does.
TEST_P(TweenRotate, EulerTravelsTheWayTheModeSays) {
    World world;
    Transform& t = world.CreateObject("turner").transform();
    t.SetEulerAngles({0, 350, 0});
    Tweens::Of(world).Rotate(t, {0, 10, 0}, 1, GetParam().mode).SetEase(Ease::Linear);
    float worstGap = 0; // furthest yaw from 0 on the short way
    for (int i = 0; i < 60; ++i) {
        world.RunFrame(Frame);
        // Index 29 is the 30th frame, half of the one second. The gap is measured around the
        // circle because a yaw near 0 may also read as nearly 360.
        if (i == 29) {
            EXPECT_LT(AngleGap(t.eulerAngles().y, GetParam().midway), 0.5f) << t.eulerAngles().y;
        }
        // The short way passes through 0 and is never further from it than the 10 degrees at
        // either end. The long way would reach 180.
        if (GetParam().mode == RotateMode::Fast) worstGap = std::max(worstGap, AngleGap(t.eulerAngles().y, 0));
    }
    EXPECT_LT(AngleGap(t.eulerAngles().y, 10), 1e-3f);
    if (GetParam().mode == RotateMode::Fast) {
        EXPECT_LE(worstGap, 10.01f);
    }
}

// Fast treats 10 as 370, so its middle is (350 + 370) / 2 = 360, which is yaw 0. Full turns back
// through (350 + 10) / 2 = 180.
INSTANTIATE_TEST_SUITE_P(Modes, TweenRotate,
                         ::testing::Values(RotateCase{"ShortestWay", RotateMode::Fast, 0},
                                           RotateCase{"FullWay", RotateMode::Full, 180}),
                         [](const auto& info) { return info.param.name; });

TEST(TweenRotate, LocalEulerAndQuaternionTargets) {
    World world;
    Transform& parent = world.CreateObject("parent").transform();
    // The turned parent separates local from world rotation: writing the goal as a world rotation
    // would leave the child with a different local one.
    parent.SetEulerAngles({0, 90, 0});
    Transform& local = world.CreateObject("local").transform();
    local.SetParent(&parent, false);
    Transform& slerped = world.CreateObject("slerped").transform();
    Tweens& tweens = Tweens::Of(world);
    tweens.LocalRotate(local, {30, 0, 0}, 1);
    // This transform starts unrotated, so after half of a linear second it should be 60 of the 120
    // degrees away from identity.
    Quaternion goal = Math::Euler({0, 0, 120});
    tweens.Rotate(slerped, goal, 1).SetEase(Ease::Linear);

    RunFrames(world, 30);
    EXPECT_NEAR(Math::Angle(slerped.rotation(), Math::Identity()), 60.0f, 0.1f);
    RunFrames(world, 30);
    EXPECT_NEAR(Math::Angle(local.localRotation(), Math::Euler({30, 0, 0})), 0.0f, 0.05f);
    EXPECT_NEAR(Math::Angle(slerped.rotation(), goal), 0.0f, 0.05f);
}

// ---------------------------------------------------------------- killing

TEST(TweenKill, WithoutCompletionLeavesTheTargetWhereItIs) {
    World world;
    Transform& t = world.CreateObject("mover").transform();
    Transform& other = world.CreateObject("other").transform();
    Tweens& tweens = Tweens::Of(world);
    int calls = 0;
    // Two tweens of one target and one of another: killing by target must count and stop the first
    // two and let the third finish.
    Tween a = tweens.MoveX(t, 10, 1).OnComplete([&] { ++calls; });
    tweens.Rotate(t, {0, 90, 0}, 1).OnComplete([&] { ++calls; });
    tweens.MoveX(other, 10, 1);
    RunFrames(world, 30);
    // Taken halfway through the move and later compared with tolerance 0, so a single write by a
    // killed tween would fail the test.
    Vector3 held = t.position();

    EXPECT_EQ(tweens.Kill(t), 2);
    // The handle may still be queried after its tween was killed by target.
    EXPECT_FALSE(a.IsActive());
    RunFrames(world, 60);
    EXPECT_EQ(calls, 0);
    ExpectNear(t.position(), held, 0);
    EXPECT_FLOAT_EQ(other.position().x, 10.0f);
}

TEST(TweenKill, WithCompletionJumpsToTheEndAndCompletesOnce) {
    World world;
    Transform& t = world.CreateObject("mover").transform();
    Tweens& tweens = Tweens::Of(world);
    int calls = 0;
    tweens.Move(t, {1, 2, 3}, 5).OnComplete([&] { ++calls; });
    Tween turn = tweens.Rotate(t, {0, 90, 0}, 5).OnComplete([&] { ++calls; });
    world.RunFrame(Frame);

    // Passing true applies the end values and runs the completions inside the call, so the checks
    // that follow need no frame in between.
    EXPECT_EQ(tweens.Kill(t, true), 2);
    EXPECT_EQ(calls, 2);
    ExpectNear(t.position(), {1, 2, 3});
    EXPECT_NEAR(AngleGap(t.eulerAngles().y, 90), 0.0f, 1e-3f);
    turn.Kill(true); // already over: nothing more
    // Five seconds take 300 frames, so 400 would let a tween that was somehow still alive complete
    // a second time.
    RunFrames(world, 400);
    EXPECT_EQ(calls, 2);
}

TEST(TweenKill, OneHandleStopsOnlyItsTween) {
    World world;
    Transform& t = world.CreateObject("mover").transform();
    Tweens& tweens = Tweens::Of(world);
    Tween x = tweens.MoveX(t, 10, 1);
    tweens.MoveY(t, 10, 1);
    world.RunFrame(Frame);
    // Killing through a handle ends that one tween, here with a jump to its end value, and leaves
    // the target's MoveY running.
    x.Kill(true);
    EXPECT_FLOAT_EQ(t.position().x, 10.0f);
    EXPECT_EQ(tweens.ActiveCount(t), 1u);
}

// Completions that start many tweens (moving the facility's storage) and kill others mid-update.
TEST(TweenKill, CompletionsMayStartAndKillTweens) {
    World world;
    Transform& t = world.CreateObject("mover").transform();
    Transform& victim = world.CreateObject("victim").transform();
    std::vector<Transform*> crowd;
    for (int i = 0; i < 50; ++i)
        crowd.push_back(&world.CreateObject("crowd").transform());
    Tweens& tweens = Tweens::Of(world);
    int victimCalls = 0, secondCalls = 0;
    // Zero duration makes this completion run inside the first frame's update, where the tweens it
    // starts and kills meet the update in progress.
    tweens.MoveX(t, 1, 0).OnComplete([&] {
        for (Transform* c : crowd)
            tweens.MoveX(*c, 5, 0.5f);
        // The victim's tween was started before the frame, so it is alive in the very update that
        // kills it; its completion must not run.
        tweens.Kill(victim);
        tweens.MoveY(t, 2, 0.5f).OnComplete([&] {
            ++secondCalls;
            tweens.Kill(t, true); // the tween running this completion is over already
        });
    });
    tweens.MoveZ(victim, 9, 1).OnComplete([&] { ++victimCalls; });

    world.RunFrame(Frame);
    // Fifty crowd tweens plus the new MoveY. The zero-duration MoveX is over and the victim's
    // tween is gone.
    EXPECT_EQ(tweens.ActiveCount(), 51u);
    EXPECT_FLOAT_EQ(t.position().y, 0.0f); // started during the update: first step next frame
    RunFrames(world, 60);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_FLOAT_EQ(t.position().y, 2.0f);
    for (Transform* c : crowd)
        EXPECT_FLOAT_EQ(c->position().x, 5.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// ---------------------------------------------------------------- removed targets

TEST(TweenTarget, DestroyedTargetsDropSilently) {
    World world;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child");
    child.transform().SetParent(&parent.transform());
    SceneObject& removedNow = world.CreateObject("now");
    Transform& survivor = world.CreateObject("survivor").transform();
    Tweens& tweens = Tweens::Of(world);
    int calls = 0;
    tweens.MoveX(child.transform(), 10, 1).OnComplete([&] { ++calls; });
    // Would complete on the 30th frame, but its target is destroyed by the survivor's completion
    // during the first update.
    tweens.MoveX(removedNow.transform(), 10, 0.5f).OnComplete([&] { ++calls; });
    // Removing a target from inside an update must not disturb the rest of it.
    tweens.MoveX(survivor, 1, 0).OnComplete([&] { world.DestroyNow(removedNow); });
    // This is the one completion that may raise the counter; the other two counted tweens lose
    // their targets first.
    tweens.MoveY(survivor, 10, 1).OnComplete([&] { ++calls; });

    Destroy(parent); // at the end of this frame, with its subtree
    world.RunFrame(Frame);
    // The survivor's MoveY is what remains: one target went during the update, the child went with
    // its parent at the end of the frame, and the MoveX completed.
    EXPECT_EQ(tweens.ActiveCount(), 1u);
    RunFrames(world, 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    // Losing a target is a normal way for a tween to end, so it must not be logged as an error.
    EXPECT_FALSE(Log::Contains(LogLevel::Error, "tween"));
}

TEST(TweenTarget, ANewWorldStartsWithoutTheTweensOfAnOldOne) {
    // Declared outside the inner scope so that the old tween's completion refers to a live counter
    // whenever it might run.
    int calls = 0;
    {
        World old;
        Tweens::Of(old).MoveX(old.CreateObject("a").transform(), 1, 1).OnComplete([&] { ++calls; });
    }
    World world;
    Tweens& tweens = Tweens::Of(world);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
    Transform& t = world.CreateObject("b").transform();
    tweens.MoveX(t, 3, 0.5f);
    // Two seconds, twice the old tween's duration, so it would have completed by now if it had
    // passed into the new world.
    RunFrames(world, 120);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(t.position().x, 3.0f);
}

} // namespace
