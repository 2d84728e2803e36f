#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/reflect/ComponentRegistry.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Records the operations animation events call on it, in order.
struct Listener : Component {
    std::vector<std::string> calls;
    std::vector<float> hits;
    std::string said;
    bool removeOnStep = false;
    void Reflect(Fields& f) override {
        f.Operation("Step", [this] {
            calls.push_back("Step");
            if (removeOnStep) World::Current().DestroyNow(sceneObject());
        });
        f.Operation<float>("Hit", [this](float v) {
            calls.push_back("Hit");
            hits.push_back(v);
        });
        f.Operation<std::string>("Say", [this](const std::string& s) {
            calls.push_back("Say");
            said = s;
        });
        f.Operation("Fail", [] { throw 7; }); // not a std::exception
    }
    int Count(const std::string& name) const { return static_cast<int>(std::count(calls.begin(), calls.end(), name)); }
};

constexpr double Frame = 1.0 / 60;

// At the default step 60 frames are one second of unscaled time, which the expected values below
// are worked out from.
void RunFrames(World& world, int frames, double dt = Frame) {
    for (int i = 0; i < frames; ++i)
        world.RunFrame(dt);
}

AnimationEvent Event(float time, std::string operation, float value = 0) {
    AnimationEvent e;
    e.time = time;
    e.operation = std::move(operation);
    e.floatArgument = value;
    return e;
}

AnimationTrack Track(std::string path, std::string property, std::vector<Keyframe> keys) {
    return AnimationTrack{std::move(path), std::move(property), std::move(keys)};
}

AnimationClip Clip(std::string name, float length, bool loop, std::vector<AnimationEvent> events = {},
                   std::vector<AnimationTrack> tracks = {}) {
    return AnimationClip{std::move(name), length, loop, std::move(events), std::move(tracks)};
}

// A hero with a listener and an Arm/Hand chain under it; the animator is added by each test.
class Anim : public ::testing::Test {
protected:
    // Runs after the members below are built, so the three objects already exist when they are
    // linked. The resulting chain is what makes the track path "Arm/Hand" resolve from the hero.
    void SetUp() override {
        WOODLINE_COMPONENT(Listener);
        Log::Clear();
        arm.transform().SetParent(&hero.transform(), false);
        hand.transform().SetParent(&arm.transform(), false);
    }
    // Both lists must be filled before Play, because a state finds its clip by name and Play
    // refuses one whose clip is missing. State 0 is therefore the running state when a test gets
    // the animator back.
    Animator& AddAnimator(std::vector<AnimatorState> states, std::vector<AnimationClip> clips) {
        auto& a = hero.AddComponent<Animator>();
        a.states = std::move(states);
        a.clips = std::move(clips);
        a.Play(0);
        return a;
    }

    // Members are initialised in this order: the world first, then the hero made from it, then the
    // listener added to the hero.
    World world;
    SceneObject& hero = world.CreateObject("Hero");
    Listener& listener = hero.AddComponent<Listener>();
    SceneObject& arm = world.CreateObject("Arm");
    SceneObject& hand = world.CreateObject("Hand");
};

// ---------------------------------------------------------------- events

struct LoopCase {
    std::string name;
    float speed;
    double frameStep;
    int frames;
    int steps; // events at 0.25 of each pass
    int hits;  // events at 0.75 of each pass
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class AnimEvents : public Anim, public ::testing::WithParamInterface<LoopCase> {};

// The clip lists the 0.75 event before the 0.25 one on purpose: calls must follow event time, not
// list order.
TEST_P(AnimEvents, FireOncePerPassOfALoopInClipOrder) {
    AddAnimator({{"Walk", "walk", GetParam().speed}},
                {Clip("walk", 1, true, {Event(0.75f, "Hit", 2.5f), Event(0.25f, "Step")})});
    RunFrames(world, GetParam().frames, GetParam().frameStep);

    EXPECT_EQ(listener.Count("Step"), GetParam().steps);
    EXPECT_EQ(listener.Count("Hit"), GetParam().hits);
    // Each pass gives Step and then Hit, so even indices are Step and odd ones Hit, even when one
    // frame covers several passes.
    for (size_t i = 0; i < listener.calls.size(); ++i)
        EXPECT_EQ(listener.calls[i], i % 2 ? "Hit" : "Step") << i;
    for (float v : listener.hits)
        EXPECT_FLOAT_EQ(v, 2.5f);
}

// Clip time is speed * step * frames. 180 frames of 1/60 give 3 s, three passes of the 1 s clip;
// 10 * 0.3 also gives 3 s, with the fourth frame going from 0.9 to 1.2 over the wrap. Speed 10
// with two frames of 0.25 gives 5 s, 2.5 passes per frame. 40 frames reach 0.67 s, past the Step
// at 0.25 but short of the Hit at 0.75.
INSTANTIATE_TEST_SUITE_P(Steps, AnimEvents,
                         ::testing::Values(LoopCase{"SmallFrames", 1, Frame, 180, 3, 3},
                                           LoopCase{"FramesAcrossTheWrap", 1, 0.3, 10, 3, 3},
                                           LoopCase{"SeveralLoopsPerFrame", 10, 0.25, 2, 5, 5},
                                           LoopCase{"LessThanALoop", 1, Frame, 40, 1, 0}),
                         [](const auto& info) { return info.param.name; });

// Both events lie exactly on a boundary of the clip. 120 frames run a second past its end, so an
// event fired again there would show up in the list.
TEST_F(Anim, EventsAtTheStartAndEndOfAOneShotClipFireOnce) {
    AnimationEvent say = Event(0, "Say");
    say.stringArgument = "hello";
    AddAnimator({{"Once", "once"}}, {Clip("once", 1, false, {say, Event(1, "Step")})});
    RunFrames(world, 120);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"Say", "Step"}));
    EXPECT_EQ(listener.said, "hello");
}

// The step would cover Step and Hit of several passes, but the first Step destroys the hero. After
// that neither the animator nor the listener may be read through its reference, so the test asks
// the Ref and the world instead.
TEST_F(Anim, AnEventThatRemovesTheObjectEndsTheStep) {
    listener.removeOnStep = true;
    Animator& a =
        AddAnimator({{"Walk", "walk", 10}}, {Clip("walk", 1, true, {Event(0.25f, "Step"), Event(0.5f, "Hit")})});
    Ref<Animator> alive(a);
    world.RunFrame(0.25); // 2.5 s of clip in one step
    EXPECT_FALSE(alive);
    RunFrames(world, 5);
    EXPECT_EQ(world.ObjectCount(), 0u); // Arm and Hand went with their parent
}

// 60 frames are two passes of the 0.5 s clip. The unknown operation comes first in each pass, so
// two Steps show that it does not stop the events after it.
TEST_F(Anim, AnEventWithoutAnOperationIsReportedAndPlayGoesOn) {
    AddAnimator({{"Walk", "walk"}}, {Clip("walk", 0.5f, true, {Event(0.1f, "Nowhere"), Event(0.2f, "Step")})});
    RunFrames(world, 60);
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "Nowhere"));
    EXPECT_EQ(listener.Count("Step"), 2);
}

TEST_F(Anim, AFailingEventIsLoggedByComponentAndPlayGoesOn) {
    AddAnimator({{"Walk", "walk"}}, {Clip("walk", 0.5f, true, {Event(0.1f, "Fail"), Event(0.2f, "Step")})});
    RunFrames(world, 60);
    EXPECT_TRUE(
        Log::Contains(LogLevel::Error, "Listener.Fail (event of clip 'walk') on 'Hero' failed: unknown exception"));
    EXPECT_EQ(listener.Count("Step"), 2);
}

// ---------------------------------------------------------------- states

TEST_F(Anim, PlaySwitchesStateAndRestartsTime) {
    Animator& a = AddAnimator({{"Idle", "idle"}, {"Run", "run", 2}},
                              {Clip("idle", 2, true), Clip("run", 1, true, {Event(0, "Step")})});
    ASSERT_EQ(a.Clips().size(), 2u);
    EXPECT_EQ(a.Clips()[0].name, "idle");
    EXPECT_FLOAT_EQ(a.Clips()[0].length, 2.0f);

    // 0.5 s of a 2 s clip is a normalized time of 0.25.
    RunFrames(world, 30);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_NEAR(a.NormalizedTime(), 0.25f, 1e-4f);

    ASSERT_TRUE(a.Play("Run"));
    EXPECT_EQ(a.CurrentStateName(), "Run");
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);
    // 0.25 s at speed 2 is 0.5 s of the 1 s clip, so the clip has not wrapped and its start event
    // has fired once so far.
    RunFrames(world, 15);
    EXPECT_NEAR(a.NormalizedTime(), 0.5f, 1e-4f); // speed 2
    ASSERT_TRUE(a.Play("Run"));
    EXPECT_FLOAT_EQ(a.NormalizedTime(), 0.0f);
    world.RunFrame(Frame);
    EXPECT_EQ(listener.Count("Step"), 2); // the clip's start event again after the restart

    ASSERT_TRUE(a.Play(0));
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    // An unknown name and an index past the two states both return false and leave the current
    // state alone.
    EXPECT_FALSE(a.Play("Fly"));
    EXPECT_FALSE(a.Play(7));
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Fly"));
}

// The state exists but its clip does not; the error names the clip, and the state that was playing
// stays current.
TEST_F(Anim, StateNamingAMissingClipIsRefused) {
    Animator& a = AddAnimator({{"Idle", "idle"}, {"Broken", "nothing"}}, {Clip("idle", 1, true)});
    EXPECT_FALSE(a.Play("Broken"));
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "nothing"));
}

// One second of frames at half scale is 0.5 s of the 2 s clip, hence 0.25.
TEST_F(Anim, TimeScaleSlowsPlayback) {
    Animator& a = AddAnimator({{"Idle", "idle"}}, {Clip("idle", 2, true)});
    Time::SetTimeScale(0.5f);
    RunFrames(world, 60);
    EXPECT_NEAR(a.NormalizedTime(), 0.25f, 1e-4f);
}

// ---------------------------------------------------------------- tracks

TEST_F(Anim, KeyedChildrenFollowTheirTracks) {
    // Paths start at the animator's own object, and an empty path means that object. At 0.5 s the
    // first two tracks are halfway, x = 1 and y = 45 degrees, while the scale has just reached its
    // last key.
    AddAnimator({{"Wave", "wave"}}, {Clip("wave", 1, false, {},
                                          {Track("Arm/Hand", "localPosition", {{0, {0, 0, 0}}, {1, {2, 0, 0}}}),
                                           Track("Arm", "localRotation", {{0, {0, 0, 0}}, {1, {0, 90, 0}}}),
                                           Track("", "localScale", {{0, {1, 1, 1}}, {0.5f, {3, 3, 3}}})})});
    RunFrames(world, 30);
    EXPECT_NEAR(hand.transform().localPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(arm.transform().localEulerAngles().y, 45.0f, 1e-2f);
    EXPECT_NEAR(hero.transform().localScale().x, 3.0f, 1e-3f);
    RunFrames(world, 60); // past the end of a clip that does not loop
    EXPECT_NEAR(hand.transform().localPosition().x, 2.0f, 1e-4f);
    EXPECT_NEAR(arm.transform().localEulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(Anim, CrossFadeBlendsKeyedLocalPosition) {
    Animator& a = AddAnimator({{"Low", "low"}, {"High", "high"}},
                              {Clip("low", 1, true, {}, {Track("Arm/Hand", "localPosition", {{0, {0, 0, 0}}})}),
                               Clip("high", 2, true, {}, {Track("Arm/Hand", "localPosition", {{0, {10, 0, 0}}})})});
    // Gives Low a frame to play before the fade starts from it.
    world.RunFrame(Frame);
    ASSERT_TRUE(a.CrossFade("High", 0.5f)); // half of a 2 s clip: 1 s of blending
    EXPECT_EQ(a.CurrentStateName(), "High");
    // 0.5 s is half of the 1 s blend, so x lies midway between 0 and 10. The second 30 frames
    // finish the blend and leave High alone.
    RunFrames(world, 30);
    EXPECT_TRUE(a.IsInTransition());
    EXPECT_NEAR(hand.transform().localPosition().x, 5.0f, 1e-3f);
    RunFrames(world, 30);
    EXPECT_FALSE(a.IsInTransition());
    EXPECT_NEAR(hand.transform().localPosition().x, 10.0f, 1e-4f);
}

// ---------------------------------------------------------------- authored data

const char* AnimatedScene = R"({
  "objects": [
    {"id": 1, "name": "Hero", "components": [
      {"type": "Listener"},
      {"type": "Animator", "fields": {
        "defaultState": "Wave",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Wave", "clip": "wave", "speed": 2}],
        "clips": [
          {"name": "idle", "length": 1},
          {"name": "wave", "length": 1, "loop": true,
           "events": [{"time": 0.5, "operation": "Hit", "floatArgument": 3}],
           "tracks": [{"path": "Arm", "property": "localPosition",
                       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 4, 0]}]}]}]}}]},
    {"id": 2, "name": "Arm", "parent": 1}
  ]
})";

TEST(AnimScene, AuthoredAnimatorPlaysItsDefaultState) {
    WOODLINE_COMPONENT(Listener);
    const ScratchDir root{"woodline-anim"};
    fs::create_directories(root / "scenes");
    std::ofstream(root / "scenes/hero.scene.json") << AnimatedScene;
    AssetPaths::SetRoot(root);
    {
        World world;
        SceneLoader loader(world);
        loader.Attach();
        ASSERT_TRUE(world.LoadSceneNow("scenes/hero.scene.json"));
        Ref<Animator> a = world.FindFirst<Animator>();
        Ref<Listener> listener = world.FindFirst<Listener>();
        ASSERT_TRUE(a && listener);
        ASSERT_EQ(a->Clips().size(), 2u);
        EXPECT_EQ(a->CurrentStateName(), "Wave");

        RunFrames(world, 15); // 0.5 s of a clip played at double speed
        Transform* arm = a->transform().Find("Arm");
        ASSERT_NE(arm, nullptr);
        EXPECT_NEAR(arm->localPosition().y, 2.0f, 1e-3f);
        RunFrames(world, 45); // 2 s of clip in all: two passes
        EXPECT_EQ(listener->hits, (std::vector<float>{3, 3}));
    }
    AssetPaths::SetRoot({});
}

} // namespace
