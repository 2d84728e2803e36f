/*
 * Moves colliders through a trigger box step by step and compares the begin, stay and end
 * callbacks with an expected list. TriggerProbe turns each callback into a line of text in one
 * static list shared by all probes, and can then run a reaction that destroys objects or throws.
 * The fixture builds the gate and the mover, and StepAlong places the mover before every frame so
 * that each step has a known overlap. SetUp must run before each case to empty the list and
 * replace the world.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestMeshes.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace Engine;

namespace {

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

// Records "object:Kind:other" and runs an optional reaction.
class TriggerProbe : public Component {
public:
    // Empty unless a test sets it; it runs inside the physics callback, after the event has been
    // recorded.
    std::function<void(const std::string& kind, Ref<Collider> other)> react;
    void OnTriggerBegin(Ref<Collider> other) override { Note("Begin", other); }
    void OnTriggerStay(Ref<Collider> other) override { Note("Stay", other); }
    void OnTriggerEnd(Ref<Collider> other) override { Note("End", other); }

private:
    void Note(const std::string& kind, Ref<Collider> other) {
        // Recorded before the reaction runs, because that may destroy the other object, whose name
        // is read here, or throw.
        Events().push_back(sceneObject().name() + ":" + kind + ":" + other->sceneObject().name());
        if (react) react(kind, other);
    }
};

enum class Mover { Box, Sphere, Capsule, Mesh, KinematicMesh, KinematicBox };

class PhysicsTriggers : public ::testing::Test {
protected:
    void SetUp() override {
        Events().clear();
        // The logging test searches the log, so errors from earlier tests must not remain in it.
        Log::Clear();
        world.reset(); // before the next one, so the current World never points at a dead one
        world = std::make_unique<World>();
        world->clock().fixedDeltaTime = 0.02;
    }

    SceneObject& MakeGate() {
        auto& gate = world->CreateObject("gate");
        auto& box = gate.AddComponent<BoxCollider>();
        // Reaches from -1 to 1, so a mover with half width 0.5 overlaps while its centre is within
        // 1.5 of the origin.
        box.size = {2, 2, 2};
        box.isTrigger = true;
        gate.AddComponent<TriggerProbe>();
        return gate;
    }

    // Every mover is one unit wide along X.
    SceneObject& MakeMover(Mover kind) {
        auto& o = world->CreateObject("mover");
        o.transform().SetPosition({-3.1f, 0, 0});
        switch (kind) {
        case Mover::Box:
        case Mover::KinematicBox:
            o.AddComponent<BoxCollider>();
            break;
        case Mover::Sphere:
            o.AddComponent<SphereCollider>();
            break;
        case Mover::Capsule: {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.height = 3; // along Y, so X stays one unit wide
            break;
        }
        case Mover::Mesh:
        case Mover::KinematicMesh:
            o.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
            break;
        }
        // Only the two kinematic kinds get a Rigidbody; the others are plain colliders moved by
        // their transform.
        if (kind == Mover::KinematicMesh || kind == Mover::KinematicBox) o.AddComponent<Rigidbody>().isKinematic = true;
        o.AddComponent<TriggerProbe>();
        return o;
    }

    // Moves 0.3 along X before each step: overlapping (|x| < 1.5) on steps 6..15, out again on step 16.
    void StepAlong(SceneObject& mover, int steps, int first = 0) {
        for (int k = first; k < first + steps; ++k) {
            mover.transform().SetPosition({-3.1f + 0.3f * float(k), 0, 0});
            world->RunFrame(0.02);
        }
    }

    static std::vector<std::string> Expected(const std::string& self, const std::string& other, int stays) {
        std::vector<std::string> out{self + ":Begin:" + other};
        for (int i = 0; i < stays; ++i)
            out.push_back(self + ":Stay:" + other);
        out.push_back(self + ":End:" + other);
        return out;
    }

    static std::vector<std::string> Of(const std::string& object) {
        std::vector<std::string> out;
        for (auto& e : Events()) {
            // Searching backwards from position 0 can match only at the start, so events that
            // merely mention the object as the other side are left out.
            if (e.rfind(object + ":", 0) == 0) out.push_back(e);
        }
        return out;
    }

    std::unique_ptr<World> world;
};

TEST_F(PhysicsTriggers, PassingThroughGivesOneBeginAStayPerOverlappingStepAndOneEnd) {
    const std::pair<Mover, const char*> cases[] = {
        {Mover::Box, "box"},
        {Mover::Sphere, "sphere"},
        {Mover::Capsule, "capsule"},
        {Mover::Mesh, "mesh"},
        {Mover::KinematicMesh, "kinematic mesh"},
        {Mover::KinematicBox, "kinematic box"},
    };
    for (auto [kind, label] : cases) {
        SCOPED_TRACE(label);
        // Runs again for every kind, as the fixture itself calls it only once per test.
        SetUp();
        MakeGate();
        auto& mover = MakeMover(kind);
        StepAlong(mover, 21);
        // Steps 6 to 15 are ten overlapping steps. The first gives the begin and the other nine
        // give stays.
        EXPECT_EQ(Of("mover"), Expected("mover", "gate", 9));
        EXPECT_EQ(Of("gate"), Expected("gate", "mover", 9));
        // Both sides hear each event in the same step, the older collider's object first.
        ASSERT_GE(Events().size(), 2u);
        EXPECT_EQ(Events()[0], "gate:Begin:mover");
        EXPECT_EQ(Events()[1], "mover:Begin:gate");
    }
}

TEST_F(PhysicsTriggers, TwoNonTriggersDoNotMeet) {
    auto& wall = world->CreateObject("wall");
    wall.AddComponent<BoxCollider>().size = {2, 2, 2};
    wall.AddComponent<TriggerProbe>();
    auto& mover = MakeMover(Mover::KinematicBox);
    // The same path that crosses the gate in the test above, so the silence is due to the missing
    // trigger flag and not to a lack of contact.
    StepAlong(mover, 21);
    EXPECT_TRUE(Events().empty());
}

TEST_F(PhysicsTriggers, ColliderThatLeavesWhileInsideGetsNoEndAndBeginsAfresh) {
    const std::pair<const char*, std::function<void(SceneObject&, bool)>> ways[] = {
        {"disabled", [](SceneObject& o, bool on) { o.GetComponent<Collider>()->SetEnabled(on); }},
        {"deactivated", [](SceneObject& o, bool on) { o.SetActive(on); }},
    };
    for (auto& [label, toggle] : ways) {
        SCOPED_TRACE(label);
        SetUp();
        MakeGate();
        auto& mover = MakeMover(Mover::Box);
        StepAlong(mover, 8); // begin on step 6, stay on 7
        toggle(mover, false);
        // Steps 8 to 10 run from -0.7 to -0.1, well inside the gate, so only the toggle can
        // explain the missing events.
        StepAlong(mover, 3, 8); // still inside the gate, but out of the world
        EXPECT_EQ(Of("mover"), (std::vector<std::string>{"mover:Begin:gate", "mover:Stay:gate"}));
        toggle(mover, true);
        // Step 11 is at 0.2, still inside. A begin here, not a stay, shows that the earlier
        // contact was forgotten.
        StepAlong(mover, 1, 11);
        EXPECT_EQ(Of("mover").back(), "mover:Begin:gate");
        EXPECT_EQ(Of("gate").back(), "gate:Begin:mover");
    }
}

TEST_F(PhysicsTriggers, CallbackMayDestroyTheOtherObject) {
    auto& gate = MakeGate();
    // The gate has the older collider and hears first, so the other object is gone before its own
    // probe would be called.
    gate.GetComponent<TriggerProbe>()->react = [](const std::string& kind, Ref<Collider> other) {
        if (kind == "Begin") DestroyNow(other->sceneObject());
    };
    auto& second = MakeMover(Mover::Sphere);
    second.SetName("second");
    second.transform().SetPosition({0, 0.2f, 0}); // inside from the start: met in the same step
    auto& mover = MakeMover(Mover::Box);
    Ref<SceneObject> moverRef(&mover);
    // The loop stops once the Ref is empty, because mover is a plain reference that dangles after
    // the gate destroys the object. StepAlong makes no such check and can't be used for it.
    for (int k = 0; k < 12 && moverRef; ++k) {
        mover.transform().SetPosition({-3.1f + 0.3f * float(k), 0, 0});
        world->RunFrame(0.02);
    }
    // An object without a collider is moved just to run five more frames, in which a late stay or
    // end would show up.
    StepAlong(world->CreateObject("idle"), 5);
    EXPECT_FALSE(moverRef);
    // The destroyed objects hear nothing after the gate's callback and never end.
    EXPECT_EQ(Events(), (std::vector<std::string>{"gate:Begin:second", "gate:Begin:mover"}));
}

TEST_F(PhysicsTriggers, FailingCallbackIsLoggedAndDispatchGoesOn) {
    auto& gate = MakeGate();
    gate.GetComponent<TriggerProbe>()->react = [](const std::string&, Ref<Collider>) {
        throw std::runtime_error("boom");
    };
    auto& mover = MakeMover(Mover::Box);
    // Ends on step 6, the first overlap, so exactly one begin is due on each side.
    StepAlong(mover, 7);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "OnTriggerBegin on 'gate' failed: boom"));
    // The gate's callback threw first, yet the mover still received its own.
    EXPECT_EQ(Of("mover"), (std::vector<std::string>{"mover:Begin:gate"}));
}

} // namespace
