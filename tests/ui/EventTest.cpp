#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// Records calls into a shared trace; registered so that authored listeners can name it.
struct Counter : Component {
    static inline std::vector<std::string> trace;
    int32_t starts = 0;
    float last = 0;
    std::string label;
    void StartGame() {
        ++starts;
        trace.push_back(label + ".StartGame");
        // Like the game's start: the trigger that called this is removed.
        if (auto t = FindFirst<EventTrigger>()) Destroy(*t);
    }
    void Add(float v) {
        last = v;
        trace.push_back(label + ".Add");
    }
    void Reflect(Fields& f) override {
        f("label", label);
        f.Operation("StartGame", [this] { StartGame(); });
        f.Operation<float>("Add", [this](float v) { Add(v); });
        f.Operation("Fail", [] { throw std::runtime_error("boom"); });
    }
    void OnStep(float v) { trace.push_back(label + ".OnStep " + std::to_string(static_cast<int>(v))); }
    void Other(float) { trace.push_back(label + ".Other"); }
};

class UiEvent : public ::testing::Test {
protected:
    void SetUp() override {
        WOODLINE_COMPONENT(Counter);
        Counter::trace.clear();
    }
    // Object and label get the same name, so a trace entry such as "A.OnStep 1" points straight to
    // its object.
    Counter& Make(const std::string& name) {
        Counter& c = world.CreateObject(name).AddComponent<Counter>();
        c.label = name;
        return c;
    }
    World world;
};

TEST_F(UiEvent, SameTargetAndMethodTwiceRunsTwiceAndOneRemovalTakesBoth) {
    Counter& a = Make("A");
    Counter& b = Make("B");
    Event<float> e;
    e.AddListener(a, &Counter::OnStep);
    e.AddListener(b, &Counter::OnStep);
    // A repeated pair is kept as a registration of its own, so A's OnStep runs once before B's and
    // once after it.
    e.AddListener(a, &Counter::OnStep);
    e.AddListener(a, &Counter::Other);
    e.Invoke(1);
    EXPECT_THAT(Counter::trace, ElementsAre("A.OnStep 1", "B.OnStep 1", "A.OnStep 1", "A.Other"));

    Counter::trace.clear();
    // Removal matches target and method together: both of A's OnStep registrations go, while B's
    // OnStep and A's Other stay.
    e.RemoveListener(a, &Counter::OnStep);
    e.RemoveListener(a, &Counter::Add); // never added: nothing happens
    e.Invoke(2);
    EXPECT_THAT(Counter::trace, ElementsAre("B.OnStep 2", "A.Other"));

    Counter::trace.clear();
    e.RemoveAllListeners();
    e.Invoke(3);
    EXPECT_TRUE(Counter::trace.empty());
}

TEST_F(UiEvent, AuthoredListenersRunFirstThenRuntimeInOrderOfAdding) {
    Counter& a = Make("A");
    Counter& b = Make("B");
    Event<float> e;
    std::vector<std::string> order;
    // A lambda without an owner has no target to match on, so the token is what lets it be removed
    // by itself.
    auto token = e.AddListener([&](float) { Counter::trace.push_back("lambda"); });
    e.AddListener(b, &Counter::OnStep);
    // Pushed last but called first, because authored listeners sit in a list of their own that
    // runs before those added in code. The empty argument leaves the event's 5 to be passed on.
    e.listeners.push_back({Ref<SceneObject>(&a.sceneObject()), "Counter", "Add", {}});
    e.Invoke(5);
    EXPECT_THAT(Counter::trace, ElementsAre("A.Add", "lambda", "B.OnStep 5"));
    EXPECT_EQ(a.last, 5); // the event's argument reaches an operation that takes a float

    Counter::trace.clear();
    e.RemoveListener(token);
    e.Invoke(6);
    EXPECT_THAT(Counter::trace, ElementsAre("A.Add", "B.OnStep 6"));
}

TEST_F(UiEvent, DestroyedTargetsAreSkipped) {
    Counter& a = Make("A");
    Counter& b = Make("B");
    Counter& c = Make("C");
    Event<float> e;
    e.listeners.push_back({Ref<SceneObject>(&c.sceneObject()), "Counter", "Add", {}});
    e.AddListener(a, &Counter::OnStep);
    // Here b serves as the lambda's owner: the lambda never touches b, yet it must be skipped once
    // b is destroyed.
    e.AddListener(b, [&](float) { Counter::trace.push_back("owned by B"); });
    e.AddListener(b, &Counter::OnStep);
    // Removes just the component from its object, whereas C goes with its whole object. Listeners
    // must fall silent in both situations.
    world.DestroyNow(b);
    world.DestroyNow(c.sceneObject());
    // Empties the log so that the warning check below sees only what Invoke writes.
    Log::Clear();
    e.Invoke(7);
    EXPECT_THAT(Counter::trace, ElementsAre("A.OnStep 7"));
    EXPECT_FALSE(Log::Contains(LogLevel::Warning, "event listener")); // a destroyed target is not an authoring fault
}

TEST_F(UiEvent, ListenersChangedDuringInvokeTakeEffectNextTime) {
    Counter& a = Make("A");
    Event<float> e;
    // Declared ahead of the lambda, which reads it by reference. The token is assigned when
    // AddListener returns, before Invoke can run the lambda.
    Event<float>::Token self = 0;
    self = e.AddListener([&](float) {
        e.RemoveListener(self);
        // The first Invoke must not reach this new listener. The second one does, after Other,
        // which was added earlier.
        e.AddListener(a, &Counter::OnStep);
    });
    e.AddListener(a, &Counter::Other);
    e.Invoke(1);
    EXPECT_THAT(Counter::trace, ElementsAre("A.Other"));
    Counter::trace.clear();
    e.Invoke(2);
    EXPECT_THAT(Counter::trace, ElementsAre("A.Other", "A.OnStep 2"));
}

TEST_F(UiEvent, AuthoredArgumentsAndFaults) {
    Counter& a = Make("A");
    Event<> plain;
    AuthoredListener fixed{Ref<SceneObject>(&a.sceneObject()), "Counter", "Add", {}};
    fixed.argument.floatValue = 2.5f;
    plain.listeners.push_back(fixed);
    // This entry names an operation that Counter lacks, and the next one a component that the
    // object lacks. Each gets a warning of its own, and Invoke still returns normally.
    plain.listeners.push_back({Ref<SceneObject>(&a.sceneObject()), "Counter", "Missing", {}});
    plain.listeners.push_back({Ref<SceneObject>(&a.sceneObject()), "Button", "Press", {}});
    Log::Clear();
    plain.Invoke();
    EXPECT_EQ(a.last, 2.5f); // no event argument: the authored one
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "has no operation Missing"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "'A' has no Button"));

    Event<float> withArg;
    // Turned off, the authored 2.5 is passed although the event supplies 9. Left at its default,
    // as in the ordering test, the event's argument is used.
    fixed.argument.fromEvent = false;
    withArg.listeners.push_back(fixed);
    withArg.Invoke(9);
    EXPECT_EQ(a.last, 2.5f); // told to keep the authored value
}

TEST_F(UiEvent, FailingListenersAreLoggedByComponentAndTheOthersStillRun) {
    Counter& a = Make("A");
    Event<> e;
    e.listeners.push_back({Ref<SceneObject>(&a.sceneObject()), "Counter", "Fail", {}});
    e.AddListener([] { throw 7; }); // not a std::exception: still caught
    e.AddListener(a, [] { throw std::runtime_error("bad target"); });
    e.AddListener(a.sceneObject(), [] { throw std::runtime_error("bad object"); });
    e.AddListener(a, &Counter::StartGame);
    Log::Clear();
    e.Invoke();
    EXPECT_EQ(a.starts, 1);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Counter.Fail on 'A' failed: boom"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Event.listener on '?' failed: unknown exception"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Counter.listener on 'A' failed: bad target"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Event.listener on 'A' failed: bad object"));
}

// Scene files author listeners by object id, component type and operation name.
class UiEventScene : public UiTest::UiWorld {
protected:
    void SetUp() override {
        WOODLINE_COMPONENT(Counter);
        Counter::trace.clear();
        AssetPaths::SetRoot(root);
        loader.Attach();
    }
    void TearDown() override { AssetPaths::SetRoot({}); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    ScratchDir root{"woodline-ui"};
    // Holds the fixture's world. As a member of the derived class it is destroyed before that
    // inherited world.
    SceneLoader loader{world};
};

TEST_F(UiEventScene, ButtonAndTriggerCallOperationsByNameAndCopiesCallTheirCopy) {
    // Panel stretches over the canvas with a transparent image, so the touches at 100, 100 land on
    // its trigger. Retry is a child of Manager and refers back to it by id, which gives the copy
    // made later a reference inside its own tree.
    Write("ui.json", R"({"objects": [
      {"id": 1, "name": "Manager", "components": [{"type": "Counter", "fields": {"label": "M"}}]},
      {"id": 2, "name": "Canvas", "components": [{"type": "Canvas"}]},
      {"id": 3, "name": "Panel", "parent": 2, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
        {"type": "EventTrigger", "fields": {"triggers": [{"eventId": 2, "callback": {"listeners": [
          {"target": {"ref": 1}, "component": "Counter", "operation": "StartGame"}]}}]}}]},
      {"id": 4, "name": "Retry", "parent": 1, "components": [
        {"type": "Button", "fields": {"onClick": {"listeners": [
          {"target": {"ref": 1}, "component": "Counter", "operation": "Add", "argument": {"float": 4}}]}}}]}
    ]})");
    // Stops the test when loading fails, since the lines below use objects found by name without
    // checking them.
    ASSERT_TRUE(world.LoadSceneNow("ui.json"));
    auto manager = world.FindByName("Manager")->GetComponent<Counter>();

    // The first touch reaches the trigger, whose operation removes it; the second touch finds no trigger.
    script.Add(1, {PointerAction::Down, {100, 100}});
    script.Add(2, {PointerAction::Up, {100, 100}});
    script.Add(3, {PointerAction::Down, {100, 100}});
    RunFrames(3);
    EXPECT_EQ(manager->starts, 1);
    EXPECT_FALSE(world.FindByName("Panel")->GetComponent<EventTrigger>());

    // Presses in code, without pointer input. A click carries no argument, so the authored 4 is
    // what Add receives.
    world.FindByName("Retry")->GetComponent<Button>()->Press();
    EXPECT_EQ(manager->last, 4);

    // Copies Manager together with its child Retry. The copied button must call the copied
    // Counter; if it still referred to the source, the trace would read "M.Add".
    SceneObject& copy = world.Instantiate(*world.FindByName("Manager"));
    copy.GetComponent<Counter>()->label = "Copy";
    Counter::trace.clear();
    copy.transform().GetChild(0).GetComponent<Button>()->Press();
    EXPECT_THAT(Counter::trace, ElementsAre("Copy.Add"));
}

TEST_F(UiEventScene, BadListenerFieldIsRefusedWithItsPointer) {
    // No object in the file has id 9, so the listener's target cannot be resolved.
    Write("bad.json", R"({"objects": [
      {"id": 1, "name": "B", "components": [{"type": "Button", "fields": {"onClick": {"listeners": [{"target": {"ref": 9}}]}}}]}
    ]})");
    Log::Clear();
    // One bad reference refuses the whole scene. The logged path leads from the object and
    // component indexes down to the faulty field.
    EXPECT_FALSE(world.LoadSceneNow("bad.json"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "/objects/0/components/0/fields/onClick/listeners/0/target"));
}

} // namespace
