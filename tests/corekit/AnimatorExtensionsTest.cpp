#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corekit/extensions/AnimatorExtensions.h"
#include "platform/core/World.h"

using namespace Engine;
using CoreKit::AnimationPlayType;
using CoreKit::AnimatorExtensions;

namespace {

constexpr double Frame = 1.0 / 60;

// Idle and Run bear their clips' names; Jump plays a clip named otherwise.
class CoreKitAnimators : public ::testing::Test {
protected:
    void SetUp() override {
        Log::Clear();
        // The order matters: the tests use the positions as identifiers, Idle being 0, Run 1 and
        // Jump 2.
        animator.states = {{"Idle", "Idle", 1}, {"Run", "Run", 1}, {"Jump", "JumpClip", 1}};
        animator.clips = {{"Idle", 1, true, {}, {}}, {"Run", 1.5f, true, {}, {}}, {"JumpClip", 0.8f, false, {}, {}}};
        animator.Play("Idle");
    }
    World world;
    // Declared after the world because its initialiser uses it. The reference is valid only until
    // the object is destroyed.
    Animator& animator = world.CreateObject("hero").AddComponent<Animator>();
};

TEST_F(CoreKitAnimators, SafeVariantsPlayOnlyLiveAnimators) {
    Ref<Animator> live(animator);
    AnimatorExtensions::SafePlay(live, "Run");
    EXPECT_EQ(animator.CurrentStateName(), "Run");
    AnimatorExtensions::SafePlay(live, 2);
    EXPECT_EQ(animator.CurrentStateName(), "Jump");
    AnimatorExtensions::SafeCrossFade(live, "Idle");
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_TRUE(animator.IsInTransition());
    // A fade of length 0 switches at once, so no transition is left running, unlike the default
    // fade above.
    AnimatorExtensions::SafeCrossFade(live, 1, 0);
    EXPECT_EQ(animator.CurrentStateName(), "Run");
    EXPECT_FALSE(animator.IsInTransition());

    // From here on the animator reference must not be used. The Ref notices that its target is
    // gone, and the loop treats it just like a Ref that was never set.
    world.DestroyNow(animator.sceneObject());
    for (const Ref<Animator>& gone : {live, Ref<Animator>()}) {
        EXPECT_NO_THROW(AnimatorExtensions::SafePlay(gone, "Run"));
        EXPECT_NO_THROW(AnimatorExtensions::SafePlay(gone, 1));
        EXPECT_NO_THROW(AnimatorExtensions::SafeCrossFade(gone, "Run"));
        EXPECT_NO_THROW(AnimatorExtensions::SafeCrossFade(gone, 1));
    }
    // The calls on missing animators are ignored silently, without a log entry.
    EXPECT_TRUE(Log::Entries().empty());
}

// Each row by name and by identifier: what plays, and the length reported.
struct DurationCase {
    const char* state;
    int32_t id;
    AnimationPlayType type;
    float length;
    const char* playing; // afterwards
    // Whether a transition is under way after the call, which tells a cross-fade from a direct
    // play.
    bool fading;
};

TEST_F(CoreKitAnimators, DurationPlaysByTypeAndReportsTheClipOfTheStatesName) {
    // A play type outside the known ones, such as 7, still reports the length of 1.5 but plays
    // nothing, just like DurationOnly.
    const DurationCase cases[] = {
        {"Run", 1, AnimationPlayType::DurationOnly, 1.5f, "Idle", false},
        {"Run", 1, AnimationPlayType::Regular, 1.5f, "Run", false},
        {"Run", 1, AnimationPlayType::CrossFade, 1.5f, "Run", true},
        {"Run", 1, static_cast<AnimationPlayType>(7), 1.5f, "Idle", false},
        // The clip bears another name: no length, nothing played.
        {"Jump", 2, AnimationPlayType::Regular, 0, "Idle", false},
    };
    for (const DurationCase& c : cases) {
        for (bool byId : {false, true}) {
            // Puts every round back to Idle, so a call that plays nothing is seen as Idle and not
            // as the state left by the round before.
            animator.Play("Idle");
            const float length = byId ? AnimatorExtensions::Duration(animator, c.id, c.type)
                                      : AnimatorExtensions::Duration(animator, c.state, c.type);
            EXPECT_EQ(length, c.length) << c.state << (byId ? " by id" : " by name");
            EXPECT_EQ(animator.CurrentStateName(), c.playing) << c.state << (byId ? " by id" : " by name");
            EXPECT_EQ(animator.IsInTransition(), c.fading) << c.state << (byId ? " by id" : " by name");
        }
    }
    // No state of that identifier: nothing played, nothing reported.
    Log::Clear();
    // The valid identifiers are 0 to 2, so 9 lies past the end and -1 before the start. Both give
    // length 0 and log nothing.
    EXPECT_EQ(AnimatorExtensions::Duration(animator, 9, AnimationPlayType::Regular), 0);
    EXPECT_EQ(AnimatorExtensions::Duration(animator, -1, AnimationPlayType::Regular), 0);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
    EXPECT_TRUE(Log::Entries().empty());

    // With DurationOnly there is nothing to play, so this call leaves the animator as it was.
    AnimatorExtensions::PlayAnimationByType(animator, "Run", AnimationPlayType::DurationOnly);
    AnimatorExtensions::PlayAnimationByType(animator, 1, AnimationPlayType::DurationOnly);
    EXPECT_EQ(animator.CurrentStateName(), "Idle");
}

// Waits on what YieldDuration gives and notes the game time it resumed at.
struct Waiter : Component {
    std::vector<double> resumed;
    // Takes the wait by value: the coroutine keeps its own copy, so a temporary may be passed even
    // though the routine outlives the call.
    Routine Wait(CoreKit::OptionalWait wait) {
        co_await wait;
        resumed.push_back(Time::PreciseTime());
    }
};

TEST_F(CoreKitAnimators, YieldDurationWaitsTheClipsLengthOrOneFrame) {
    EXPECT_FALSE(AnimatorExtensions::YieldDuration(animator, "Jump"));
    EXPECT_FALSE(AnimatorExtensions::YieldDuration(animator, 2));
    const CoreKit::OptionalWait run = AnimatorExtensions::YieldDuration(animator, 1, AnimationPlayType::Regular);
    ASSERT_TRUE(run);
    EXPECT_EQ(run.Seconds(), 1.5f);
    EXPECT_EQ(animator.CurrentStateName(), "Run");

    Waiter& waiter = world.CreateObject("waiter").AddComponent<Waiter>();
    world.RunFrame(Frame);
    const double start = Time::PreciseTime();
    waiter.StartRoutine("clip", waiter.Wait(run));
    waiter.StartRoutine("none", waiter.Wait(AnimatorExtensions::YieldDuration(animator, "Jump")));
    world.RunFrame(Frame);
    ASSERT_EQ(waiter.resumed.size(), 1u) << "none resumes on the next frame";
    for (int i = 0; i < 200 && waiter.resumed.size() < 2; ++i)
        world.RunFrame(Frame);
    ASSERT_EQ(waiter.resumed.size(), 2u);
    EXPECT_NEAR(waiter.resumed[1] - start, 1.5, Frame + 1e-9);
}

} // namespace
