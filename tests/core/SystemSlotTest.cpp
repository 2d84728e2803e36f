// Systems and services are reached through one slot per type on their World.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/System.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

// Registers itself like the engine's systems and records the stages it ran, in order.
class Recorder final : public System {
public:
    // Registers in the body, once the members are set. If AddSystem throws, the object was never
    // fully built, so its destructor does not run.
    Recorder(World& world, std::vector<int>& log, int id) : world_(world), log_(log), id_(id) {
        world.AddSystem(*this);
    }
    // Uses world_, so a Recorder has to be destroyed before its World. The tests declare the World
    // first, and locals are destroyed in reverse order.
    ~Recorder() override { world_.RemoveSystem(*this); }
    void Run(FrameStage stage) override {
        // Logging a single stage gives one entry per frame, so the log length counts frames run.
        if (stage == FrameStage::Input) log_.push_back(id_);
    }

private:
    World& world_;
    std::vector<int>& log_;
    int id_;
};

// Made by the World on first use, like Tweens or PhysicsWorld.
class Facility final : public System {
public:
    explicit Facility(World& world) : world_(world) { world.AddSystem(*this); }
    ~Facility() override { world_.RemoveSystem(*this); }
    void Run(FrameStage) override {}

private:
    World& world_;
};

// Has no System base, so a slot holding one shows that slots are not tied to systems.
struct Catalogue {
    int entries = 0;
};

TEST(SystemSlot, FilledWhileTheSystemIsRegisteredAndEmptyAfter) {
    World world;
    std::vector<int> log;
    EXPECT_EQ(world.Get<Recorder>(), nullptr);
    {
        Recorder recorder(world, log, 1);
        EXPECT_EQ(world.Get<Recorder>(), &recorder);
        EXPECT_EQ(world.Get<Facility>(), nullptr) << "a slot answers for its own type only";
        world.RunFrame(1.0 / 60);
        EXPECT_EQ(log, std::vector<int>{1});
    }
    EXPECT_EQ(world.Get<Recorder>(), nullptr);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(log, std::vector<int>{1}) << "a removed system no longer runs";
}

TEST(SystemSlot, ASecondSystemOfATypeIsRefusedAndTheFirstKeepsItsSlot) {
    World world;
    std::vector<int> log;
    Recorder first(world, log, 1);
    // The refused temporary throws inside its own constructor. Its destructor is therefore
    // skipped, and RemoveSystem is not called for a system that never got in.
    EXPECT_THROW(Recorder(world, log, 2), std::logic_error);
    EXPECT_EQ(world.Get<Recorder>(), &first);
    world.AddSystem(first); // the same system again changes nothing
    world.RunFrame(1.0 / 60);
    // One entry after one frame shows that adding the first system twice did not make it run
    // twice.
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST(SystemSlot, EachWorldHasItsOwnSlots) {
    std::vector<int> log;
    World a;
    Recorder inA(a, log, 1);
    World b;
    EXPECT_EQ(b.Get<Recorder>(), nullptr);
    Recorder inB(b, log, 2);
    EXPECT_EQ(a.Get<Recorder>(), &inA);
    EXPECT_EQ(b.Get<Recorder>(), &inB);
}

TEST(SystemSlot, OwnedSystemIsMadeOnceAndDefersToOneRegisteredExplicitly) {
    World world;
    // The argument goes to Facility's constructor, which registers the new object itself and so
    // fills the slot that Get reads.
    Facility& made = world.OwnedSystem<Facility>(world);
    EXPECT_EQ(world.Get<Facility>(), &made);
    EXPECT_EQ(&world.OwnedSystem<Facility>(world), &made);

    World other;
    auto explicitOne = std::make_unique<Facility>(other);
    // The slot is already taken, so the registered object comes back and no second Facility is
    // built.
    EXPECT_EQ(&other.OwnedSystem<Facility>(other), explicitOne.get());
    // Destroying the explicit system empties the slot through RemoveSystem, while its World is
    // still alive.
    explicitOne.reset();
    EXPECT_EQ(other.Get<Facility>(), nullptr);
    EXPECT_NE(&other.OwnedSystem<Facility>(other), nullptr) << "made afresh once the explicit one is gone";
}

TEST(SystemSlot, ServicesThatAreNotSystemsShareTheMechanism) {
    World world;
    Catalogue catalogue, another;
    world.Provide(catalogue);
    EXPECT_EQ(world.Get<Catalogue>(), &catalogue);
    EXPECT_THROW(world.Provide(another), std::logic_error);
    world.Withdraw(another); // not the one in the slot: nothing happens
    EXPECT_EQ(world.Get<Catalogue>(), &catalogue);
    world.Withdraw(catalogue);
    EXPECT_EQ(world.Get<Catalogue>(), nullptr);
}

} // namespace
