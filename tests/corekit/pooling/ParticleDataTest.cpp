/*
 * Checks how an effect reference with a life time is copied, played and reported when missing, and
 * how the null-tolerant play and stop helpers behave. The tests start from a template system at
 * (0, 3, 0) with one child system, neither of them playing, and then look at the scene, the log
 * and the clock. A missing effect is an error for the data's own calls, while the helpers pass
 * over it without a word.
 */
#include <gtest/gtest.h>

#include "corekit/pooling/ParticleData.h"
#include "corekit/pooling/ParticleSystemExtensions.h"
#include "tests/corekit/pooling/PoolFixture.h"

using namespace Engine;
using CoreKit::ParticleData;
using CoreKit::ParticleSystemExtensions;

namespace {

// A component that carries an effect as authored data.
struct EffectHolder : Component {
    ParticleData burst;
    void Reflect(Fields& f) override { f("burst", burst); }
};

class Particles : public PoolTests::PoolWorld {
protected:
    void SetUp() override {
        // The base clears the log, so the error lists read later hold nothing from an earlier
        // test.
        PoolWorld::SetUp();
        WOODLINE_COMPONENT(EffectHolder);
        SceneObject& root = world.CreateObject("Sparks");
        root.transform().SetPosition({0, 3, 0});
        SceneObject& child = world.CreateObject("Dust");
        child.transform().SetParent(&root.transform());
        for (SceneObject* o : {&root, &child}) {
            ParticleSystem& p = o->AddComponent<ParticleSystem>();
            // Off, so a system found playing was started by the call under test and not by waking
            // up.
            p.playOnAwake = false;
            p.bursts = {ParticleBurst{0, 10}}; // particles at once on play
        }
        effect = root.GetComponent<ParticleSystem>();
        dust = child.GetComponent<ParticleSystem>();
        data.effect = effect;
        data.lifeTime = 2;
    }

    Ref<ParticleSystem> effect;
    Ref<ParticleSystem> dust;
    ParticleData data;
};

TEST_F(Particles, CreateAndPlayMakesAPlayingCopyThatTheEngineDestroysAfterItsLifeTime) {
    const Quaternion rot = Math::AngleAxis(90, Math::Up());
    Ref<ParticleSystem> copy = data.CreateAndPlay({5, 0, 0}, rot, holder.transform());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, effect);
    EXPECT_TRUE(copy->isPlaying());
    // Child 0 of the copy is the copy of Dust, which came along because it sits under the
    // template.
    EXPECT_TRUE(copy->sceneObject().transform().GetChild(0).GetComponent<ParticleSystem>()->isPlaying())
        << "with its child systems";
    EXPECT_FALSE(effect->isPlaying()) << "the template stays as it was";
    EXPECT_EQ(copy->transform().parent(), &holder.transform());
    ExpectNear(copy->transform().position(), {5, 0, 0});

    // At 1/60 s a frame the clock stops at about 1.917 at the latest, still short of the life time
    // of 2.
    RunUntil(1.9);
    EXPECT_TRUE(copy);
    // 120 frames add up to about 2; the margin forces one frame more even if the sum lands a hair
    // above 2, so the clock ends near 2.017.
    RunUntil(2.0 + 1e-6);
    EXPECT_FALSE(copy) << "gone two seconds later";
    EXPECT_TRUE(effect);
}

TEST_F(Particles, CreateAndPlayUnderAParentKeepsTheTemplatesOwnPlacement) {
    // Moved off the origin so that local and world positions differ: local (0, 3, 0) under (10, 0,
    // 0) is (10, 3, 0) in the world.
    holder.transform().SetPosition({10, 0, 0});
    Ref<ParticleSystem> copy = data.CreateAndPlay(holder.transform());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().parent(), &holder.transform());
    ExpectNear(copy->transform().localPosition(), {0, 3, 0});
    ExpectNear(copy->transform().position(), {10, 3, 0});

    Ref<ParticleSystem> atRoot = data.CreateAndPlay();
    ASSERT_TRUE(atRoot);
    EXPECT_EQ(atRoot->transform().parent(), nullptr);
}

TEST_F(Particles, ACopyOfAChildSystemIsTheCopyOfThatSystem) {
    SceneObject& two = world.CreateObject("Two");
    two.AddComponent<ParticleSystem>().playOnAwake = false;
    ParticleSystem& second = two.AddComponent<ParticleSystem>();
    second.playOnAwake = false;
    // The data names the second of two systems on one object, so returning the first system found
    // on the copy would fail the last check.
    ParticleData secondData{Ref<ParticleSystem>(second), 1};
    Ref<ParticleSystem> copy = secondData.CreateAndPlay();
    ASSERT_TRUE(copy);
    auto systems = copy->sceneObject().GetComponents<ParticleSystem>();
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_EQ(copy, systems[1]);
}

TEST_F(Particles, PlayStartsTheTemplateItself) {
    data.Play();
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_TRUE(dust->isPlaying());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Particles, AMissingEffectIsReportedAndGivesNone) {
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed effect" : "unassigned effect");
        Log::Clear();
        ParticleData missing;
        if (destroyed) {
            // Taken while the effect is alive, so this reference was set and then lost its target,
            // unlike the one never assigned.
            missing = data;
            DestroyNow(effect->sceneObject());
        }
        const size_t objects = world.ObjectCount();
        missing.Play();
        EXPECT_FALSE(missing.CreateAndPlay({1, 2, 3}, Math::Identity(), holder.transform()));
        EXPECT_FALSE(missing.CreateAndPlay(holder.transform()));
        // One message for each of the three calls: Play and both forms of CreateAndPlay.
        EXPECT_EQ(Errors(), std::vector<std::string>(3, "Particle effect has not been assigned"));
        EXPECT_EQ(world.ObjectCount(), objects);
    }
}

TEST_F(Particles, SafePlayAndSafeStopActOnLiveSystemsOnly) {
    ParticleSystemExtensions::SafePlay(effect, false);
    EXPECT_TRUE(effect->isPlaying());
    EXPECT_FALSE(dust->isPlaying());
    // Without the flag children are included, and Dust is reached although its parent is already
    // playing.
    ParticleSystemExtensions::SafePlay(effect);
    EXPECT_TRUE(dust->isPlaying());
    // The burst of 10 is out, so the stops below have particles to keep or to clear.
    ASSERT_GT(effect->particleCount(), 0);

    ParticleSystemExtensions::SafeStop(dust, true, StopBehavior::StopEmitting);
    EXPECT_FALSE(dust->isPlaying());
    EXPECT_GT(dust->particleCount(), 0) << "only emission stops";
    ParticleSystemExtensions::SafeStop(effect);
    EXPECT_FALSE(effect->isPlaying());
    EXPECT_EQ(effect->particleCount(), 0) << "by default the live particles are cleared";
    EXPECT_EQ(dust->particleCount(), 0) << "with the children";

    DestroyNow(effect->sceneObject());
    // Cleared after the destruction, so whatever is logged from here on comes from the four helper
    // calls.
    Log::Clear();
    ParticleSystemExtensions::SafePlay(effect);
    ParticleSystemExtensions::SafeStop(effect);
    ParticleSystemExtensions::SafePlay(nullptr);
    ParticleSystemExtensions::SafeStop(nullptr, false, StopBehavior::StopEmitting);
    EXPECT_TRUE(Log::Entries().empty()) << "silently";
}

TEST_F(Particles, AnAuthoredEffectInsideACopiedObjectPointsAtTheCopysEffect) {
    SceneObject& unit = world.CreateObject("Unit");
    effect->transform().SetParent(&unit.transform());
    EffectHolder& h = unit.AddComponent<EffectHolder>();
    // The field refers to a system inside unit itself, so the copy's field has to move to the
    // matching system below the copy, while lifeTime keeps its value.
    h.burst = data;
    SceneObject& copy = Instantiate(unit);
    const ParticleData& copied = copy.GetComponent<EffectHolder>()->burst;
    EXPECT_EQ(copied.lifeTime, 2);
    ASSERT_TRUE(copied.effect);
    EXPECT_TRUE(copied.effect->transform().IsChildOf(copy.transform()));
}

} // namespace
