#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/reflect/ComponentRegistry.h"

using namespace Engine;
using Engine::Testing::Events;
using Engine::Testing::Probe;

namespace {

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        WOODLINE_COMPONENT(Probe);
        Events().clear();
        Log::Clear();
        world.clock().fixedDeltaTime = 1.0; // keep physics steps out of frame tests
    }
    // The label is set after AddComponent returns. On an active object OnCreate and OnActivate
    // have already run by then and are logged as "probe.", while later callbacks use the label. On
    // an inactive object the callbacks are still to come, so they all carry the label.
    Probe& Make(const std::string& label, SceneObject& obj) {
        auto& p = obj.AddComponent<Probe>();
        p.label = label;
        return p;
    }
    World world;
};

TEST_F(Lifecycle, CreateAndActivateRunInsideAddThenFirstFrameBeforeFrame) {
    auto& obj = world.CreateObject("a");
    obj.AddComponent<Probe>();
    EXPECT_EQ(Events(), (std::vector<std::string>{"probe.OnCreate", "probe.OnActivate"}));
    world.RunFrame(1.0 / 60);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"probe.OnCreate", "probe.OnActivate", "probe.OnFirstFrame", "probe.OnFrame",
                                        "probe.OnLateFrame", "probe.OnFrame", "probe.OnLateFrame"}));
}

TEST_F(Lifecycle, ObjectsOfALoadedSceneStartBeforeTheFramesInput) {
    struct InputStage : System {
        void Run(FrameStage stage) override {
            if (stage == FrameStage::Input) Events().push_back("input");
        }
    } input;
    world.AddSystem(input);
    world.SetSceneSource([](World& w, const std::string&, Scene& staging) {
        w.CreateObject("loaded", &staging).AddComponent<Probe>().label = "loaded";
    });
    world.SetBuildScenes({"main"});
    LoadScene(0); // at the end of the frame
    world.RunFrame(1.0 / 60);
    Events().clear();
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"loaded.OnFirstFrame", "input", "loaded.OnFrame", "loaded.OnLateFrame"}));
    world.RemoveSystem(input);
}

TEST_F(Lifecycle, InactiveObjectsGetNoCallbacksUntilActivated) {
    auto& parent = world.CreateObject("parent");
    parent.SetActive(false);
    auto& child = world.CreateObject("child");
    // The child's own active flag stays on. It is the inactive parent that holds its callbacks
    // back and hides it from FindFirst.
    child.transform().SetParent(&parent.transform());
    Make("c", child);
    world.RunFrame(1.0 / 60);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(FindFirst<Probe>());

    parent.SetActive(true);
    EXPECT_EQ(Events(), (std::vector<std::string>{"c.OnCreate", "c.OnActivate"}));
    // Off and on again before any frame has run: OnActivate repeats, OnCreate does not, and
    // OnFirstFrame is still owed.
    parent.SetActive(false);
    EXPECT_EQ(Events().back(), "c.OnDeactivate");
    parent.SetActive(true);
    world.RunFrame(1.0 / 60);
    // OnCreate once only; the first frame comes with the first frame the component runs.
    EXPECT_EQ(Events(), (std::vector<std::string>{"c.OnCreate", "c.OnActivate", "c.OnDeactivate", "c.OnActivate",
                                                  "c.OnFirstFrame", "c.OnFrame", "c.OnLateFrame"}));
}

// A World made later is the current one; objects of the first still register, activate and run in theirs.
TEST_F(Lifecycle, ObjectsOfAnOlderWorldStayWithItWhileANewerOneIsCurrent) {
    auto& obj = world.CreateObject("a");
    World newer;
    Probe& p = Make("a", obj);
    EXPECT_EQ(&p.world(), &world);
    EXPECT_EQ(&obj.world(), &world);
    EXPECT_TRUE(world.FindFirst<Probe>());
    EXPECT_FALSE(newer.FindFirst<Probe>());
    EXPECT_EQ(newer.ComponentCount(), 0u);
    obj.SetActive(false);
    EXPECT_EQ(Events().back(), "a.OnDeactivate");
    EXPECT_FALSE(world.FindFirst<Probe>());
    obj.SetActive(true);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events().back(), "a.OnLateFrame");
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotActivated) {
    auto& obj = world.CreateObject("a");
    obj.SetActive(false);
    auto& p = obj.AddComponent<Probe>();
    // Disabled while the object is inactive, so no callback has run yet and the activation below
    // meets an already disabled component.
    p.SetEnabled(false);
    obj.SetActive(true);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events(), (std::vector<std::string>{"probe.OnCreate"}));
    // Enabling delivers the OnActivate that was withheld, and OnFirstFrame follows in the next
    // frame even though the object has already been through one.
    p.SetEnabled(true);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events(), (std::vector<std::string>{"probe.OnCreate", "probe.OnActivate", "probe.OnFirstFrame",
                                                  "probe.OnFrame", "probe.OnLateFrame"}));
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndEmptiesRefs) {
    auto& obj = world.CreateObject("a");
    auto& child = world.CreateObject("child");
    child.transform().SetParent(&obj.transform());
    Ref<Probe> p = Make("p", obj);
    Ref<Probe> c = Make("c", child);
    Ref<SceneObject> childRef = child;
    world.RunFrame(1.0 / 60);
    Events().clear();

    Destroy(obj);
    EXPECT_TRUE(p);
    EXPECT_TRUE(childRef);
    EXPECT_TRUE(FindFirst<Probe>());
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(p);
    EXPECT_FALSE(c);
    EXPECT_FALSE(childRef);
    EXPECT_THROW(p->Note("x"), MissingReference);
    // The frame ran in full before the removal.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"p.OnFrame", "c.OnFrame", "p.OnLateFrame", "c.OnLateFrame", "p.OnDeactivate",
                                        "c.OnDeactivate", "p.OnDestroyed", "c.OnDestroyed"}));
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST_F(Lifecycle, DelayedDestroyCountsGameTime) {
    auto& obj = world.CreateObject("a");
    Ref<SceneObject> r = obj;
    Destroy(obj, 0.5f);
    for (int i = 0; i < 29; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_TRUE(r);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(r);

    auto& slow = world.CreateObject("slow");
    Ref<SceneObject> s = slow;
    Destroy(slow, 0.5f);
    Time::SetTimeScale(0.5f);
    for (int i = 0; i < 59; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_TRUE(s);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(s);
}

TEST_F(Lifecycle, DelayedDestroyAndRoutineWaitsCountTheSameClock) {
    // Both asked for from a physics step, whose fixed time lags the frame's time.
    struct Scheduler : Component {
        Ref<SceneObject> target;
        // Zero means that the wait has not ended. It also keeps OnPhysicsStep from starting a
        // second round once it has.
        uint64_t wokeInFrame = 0;
        Routine Wait() {
            co_await WaitForSeconds{0.075f};
            wokeInFrame = Time::frameCount();
        }
        void OnPhysicsStep() override {
            if (!target || IsRoutineRunning("Wait") || wokeInFrame) return;
            // Both start in the same physics step with the same 0.075 s, so they must come due in
            // the same frame. If one counted fixed time and the other frame time, they could end a
            // frame apart.
            StartRoutine("Wait", Wait());
            Destroy(*target, 0.075f);
        }
    };
    // A step of 0.02 s does not divide evenly into 1/60 s frames, so fixed time trails frame time
    // by a varying amount, which is the situation under test.
    world.clock().fixedDeltaTime = 0.02;
    auto& s = world.CreateObject("scheduler").AddComponent<Scheduler>();
    s.target = world.CreateObject("doomed");
    Ref<SceneObject> doomed = s.target;
    for (int i = 0; i < 12; ++i) {
        world.RunFrame(1.0 / 60);
        // Leaves before the check below, because in the frame that ends the wait the object is
        // expected to be gone. Twelve frames are 0.2 s, ample for a 0.075 s wait.
        if (s.wokeInFrame) break;
        EXPECT_TRUE(doomed) << "frame " << Time::frameCount();
    }
    ASSERT_NE(s.wokeInFrame, 0u);
    EXPECT_FALSE(doomed) << "still there at the end of frame " << s.wokeInFrame << ", in which the wait ended";
}

TEST_F(Lifecycle, DestroyNowRemovesAtOnceEvenFromInsideACallback) {
    struct SelfDestroyer : Component {
        void OnFrame() override { DestroyNow(sceneObject()); }
    };
    auto& obj = world.CreateObject("a");
    Ref<SelfDestroyer> d = obj.AddComponent<SelfDestroyer>();
    Ref<Probe> p = Make("p", obj);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(d);
    EXPECT_FALSE(p);
    // The probe after it in the same frame was already gone.
    EXPECT_EQ(Events(), (std::vector<std::string>{"probe.OnCreate", "probe.OnActivate", "p.OnFirstFrame",
                                                  "p.OnDeactivate", "p.OnDestroyed"}));
}

// The passes skip components by the callbacks their type has; what they skip must follow each
// component as slots are closed, and a pass that adds components must not lose its place.
TEST_F(Lifecycle, FramePassesKeepCreationOrderAcrossClosedSlotsAndComponentsAddedMidPass) {
    struct Quiet : Component {}; // no per-frame callbacks
    struct Spawner : Component {
        int32_t frames = 0;
        void OnFrame() override {
            if (++frames < 2) return; // after the slots have closed
            Events().push_back("spawner.OnFrame");
            // Enough to move the world's arrays; the newcomers start next frame.
            for (int i = 0; i < 64; ++i)
                CreateObject("late").AddComponent<Quiet>();
            CreateObject("late").AddComponent<Probe>().label = "late";
            Destroy(*this);
        }
    };
    std::vector<Ref<SceneObject>> quiet;
    for (int i = 0; i < 40; ++i) {
        auto& o = world.CreateObject("quiet");
        o.AddComponent<Quiet>();
        quiet.emplace_back(&o);
    }
    Make("a", world.CreateObject("a"));
    world.CreateObject("spawner").AddComponent<Spawner>();
    Make("b", world.CreateObject("b"));
    for (auto& o : quiet)
        Destroy(*o); // most slots empty: the end of the frame closes them
    world.RunFrame(1.0 / 60);
    Events().clear();
    world.RunFrame(1.0 / 60);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events(), (std::vector<std::string>{"a.OnFrame", "spawner.OnFrame", "probe.OnCreate", "probe.OnActivate",
                                                  "b.OnFrame", "a.OnLateFrame", "b.OnLateFrame", "late.OnFirstFrame",
                                                  "a.OnFrame", "b.OnFrame", "late.OnFrame", "a.OnLateFrame",
                                                  "b.OnLateFrame", "late.OnLateFrame"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    auto& obj = world.CreateObject("a");
    Ref<Probe> p = Make("p", obj);
    // Given a component rather than an object, DestroyNow removes just that component and the
    // object lives on.
    DestroyNow(*p);
    EXPECT_FALSE(p);
    EXPECT_FALSE(obj.GetComponent<Probe>());
    EXPECT_FALSE(obj.IsDestroyed());
}

TEST_F(Lifecycle, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
    auto& a = world.CreateObject("thrower");
    Make("a", a).throwOnFrame = true;
    auto& b = world.CreateObject("other");
    Make("b", b);
    world.RunFrame(1.0 / 60);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Probe.OnFrame on 'thrower' failed: boom"));
    EXPECT_NE(std::find(Events().begin(), Events().end(), "b.OnFrame"), Events().end());
    EXPECT_NE(std::find(Events().begin(), Events().end(), "a.OnLateFrame"), Events().end());
}

TEST_F(Lifecycle, EmptyRefDereferenceInsideACallbackIsReported) {
    struct Dangler : Component {
        Ref<Transform> missing;
        // The ref was never set, so the arrow throws. The frame loop catches that like any other
        // failed callback and logs it, and RunFrame returns normally.
        void OnFrame() override { missing->SetPosition({1, 2, 3}); }
    };
    world.CreateObject("d").AddComponent<Dangler>();
    world.RunFrame(1.0 / 60);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "missing reference"));
}

TEST_F(Lifecycle, SearchesFollowCreationOrderAndSkipInactiveObjects) {
    auto& a = world.CreateObject("a");
    auto& b = world.CreateObject("b");
    auto& c = world.CreateObject("c");
    a.SetTag("Old");
    c.SetTag("Old");
    Make("pa", a);
    Make("pb", b);
    // The oldest probe is now hidden, so FindFirst has to go on to "pb", and the tag search
    // returns c although a carries the same tag.
    a.SetActive(false);
    EXPECT_EQ(FindFirst<Probe>()->label, "pb");
    auto old = FindAllWithTag("Old");
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].Get(), &c);

    auto& d = world.CreateObject("d");
    auto& e = world.CreateObject("e");
    e.transform().SetParent(&d.transform());
    auto& f = world.CreateObject("f");
    f.transform().SetParent(&d.transform());
    Make("d", d);
    Make("e", e);
    Make("f", f);
    // The subtree includes d itself, so the order is d, e, f and index 1 is the first child.
    auto subtree = d.GetComponentsInSubtree<Probe>();
    ASSERT_EQ(subtree.size(), 3u);
    EXPECT_EQ(subtree[1]->label, "e");
    e.SetActive(false);
    EXPECT_EQ(d.GetComponentsInSubtree<Probe>().size(), 2u);
    // Passing true also counts components on inactive objects, which brings e back into the
    // result.
    EXPECT_EQ(d.GetComponentsInSubtree<Probe>(true).size(), 3u);
}

TEST_F(Lifecycle, KeptObjectsSurviveAndReparentingBringsThemBack) {
    int loads = 0;
    world.SetSceneSource([&](World& w, const std::string&, Scene& staging) {
        ++loads;
        w.CreateObject("fresh", &staging);
    });
    world.SetBuildScenes({"main"});
    auto& kept = world.CreateObject("kept");
    auto& gone = world.CreateObject("gone");
    auto& table = world.CreateObject("table");
    kept.transform().SetParent(&table.transform());
    kept.transform().SetLocalPosition({1, 0, 0});
    table.transform().SetPosition({0, 0, 5});
    Ref<SceneObject> keptRef = kept, goneRef = gone;

    // Detaches the object from its parent but leaves it where it stands: the table at (0, 0, 5)
    // plus the local (1, 0, 0) gives (1, 0, 5). The table is not kept, so staying its child would
    // tie the object to something the load removes.
    KeepAcrossLoads(kept);
    EXPECT_EQ(kept.transform().parent(), nullptr);
    EXPECT_EQ(kept.transform().position(), Vector3(1, 0, 5));
    LoadScene(0);
    EXPECT_TRUE(goneRef); // takes effect at the end of the frame
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(goneRef);
    EXPECT_TRUE(keptRef);
    ASSERT_TRUE(world.FindByName("fresh"));

    // Parenting under an object of the active scene moves the kept object into that scene. It
    // loses its exemption, and the next load removes it with the rest.
    kept.transform().SetParent(&world.FindByName("fresh")->transform());
    EXPECT_EQ(&kept.scene(), &world.ActiveScene());
    LoadScene(0);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(keptRef);
}

TEST_F(Lifecycle, CreationCallbacksOfALoadedSceneFindComponentsCreatedLater) {
    struct Seeker : Component {
        Ref<Probe> found;
        // The seeker is made before the probe. The search succeeds because creation callbacks wait
        // until the scene source has built everything, and the probe's label is already set by
        // then.
        void OnCreate() override { found = FindFirst<Probe>(); }
    };
    world.SetSceneSource([](World& w, const std::string&, Scene& staging) {
        w.CreateObject("seeker", &staging).AddComponent<Seeker>();
        w.CreateObject("probe", &staging).AddComponent<Probe>().label = "later";
    });
    ASSERT_TRUE(world.LoadSceneNow("main"));
    auto seeker = world.FindFirst<Seeker>();
    ASSERT_TRUE(seeker->found);
    EXPECT_EQ(seeker->found->label, "later");
    EXPECT_EQ(Events().front(), "later.OnCreate"); // its own creation still comes in its turn
}

TEST_F(Lifecycle, ARefusedSceneLeavesTheRunningSceneUntouched) {
    world.SetSceneSource([](World& w, const std::string&, Scene& staging) {
        // Made before the failure on purpose, so there is a partly built staging scene that must
        // be thrown away.
        w.CreateObject("half", &staging);
        throw std::runtime_error("bad.scene.json: /objects/1: expected an object");
    });
    auto& obj = world.CreateObject("running");
    Ref<Probe> p = Make("p", obj);
    // The source's exception does not reach the caller. It turns into a false result and a log
    // entry, and the running scene keeps its single object.
    EXPECT_FALSE(world.LoadSceneNow("bad.scene.json"));
    EXPECT_TRUE(p);
    EXPECT_FALSE(world.FindByName("half"));
    EXPECT_EQ(world.ObjectCount(), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "bad.scene.json: /objects/1"));
}

TEST_F(Lifecycle, OperationsAreFoundAndCalledByName) {
    struct Panel : Component {
        int starts = 0;
        float last = 0;
        int32_t counter = 0;
        void Reflect(Fields& f) override {
            f("counter", counter);
            // Operations are declared in Reflect beside the fields. The lambdas capture this, so
            // they act on the instance they are looked up on.
            f.Operation("StartGame", [this] { ++starts; });
            f.Operation<float>("SetValue", [this](float v) { last = v; });
        }
    };
    auto& p = world.CreateObject("panel").AddComponent<Panel>();
    EXPECT_TRUE(p.InvokeOperation("StartGame"));
    EXPECT_TRUE(p.InvokeOperation("SetValue", 0.5f));
    // An unknown name is an ordinary false result, whereas a known name with an argument of the
    // wrong type throws, as the last check shows.
    EXPECT_FALSE(p.InvokeOperation("Missing"));
    EXPECT_EQ(p.starts, 1);
    EXPECT_EQ(p.last, 0.5f);
    EXPECT_EQ(p.FindOperation("SetValue").ArgumentKind(), OperationArgKind::Float);
    EXPECT_THROW(p.InvokeOperation("SetValue", std::string("x")), std::invalid_argument);
}

} // namespace
