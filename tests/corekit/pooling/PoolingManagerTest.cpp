#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "corekit/pooling/PoolingManager.h"
#include "platform/core/Random.h"
#include "tests/corekit/pooling/PoolFixture.h"

using namespace Engine;
using CoreKit::ObjectPool;
using CoreKit::PoolableObject;
using CoreKit::PoolingManager;

namespace {

class Manager : public PoolTests::PoolWorld {
protected:
    // Bound as a member, so Instance() is called here once the base class has built its world and
    // before SetUp runs.
    PoolingManager& manager = PoolingManager::Instance();

    // Records the game time of every release of `obj`.
    void RecordReleases(const std::shared_ptr<PoolableObject>& obj, std::vector<double>& at) {
        obj->onReleasedEvent.AddListener([this, &at] { at.push_back(world.clock().time); });
    }
};

TEST_F(Manager, TheFirstRequestMakesADefaultPoolKeyedByTheTemplatesInstanceId) {
    SceneObject& original = Template();
    const Quaternion turned = Math::AngleAxis(30, Math::Up());
    auto obj = manager.GetObject(original, {4, 5, 6}, turned, holder.transform());
    ASSERT_TRUE(obj);
    const std::string id = std::to_string(original.InstanceId());
    EXPECT_EQ(obj->PoolId(), id);
    EXPECT_EQ(obj->transform().parent(), &holder.transform());
    ExpectNear(obj->transform().position(), {4, 5, 6});
    EXPECT_NEAR(std::abs(glm::dot(obj->transform().rotation(), turned)), 1.0f, 1e-5f);
    // The template copy and the nine idle copies left.
    EXPECT_EQ(manager.transform().childCount(), 10u);

    ObjectPool* pool = manager.CreatePool(original, 1, 2, false);
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->Id(), id);
    EXPECT_EQ(pool->CurrentSize(), 10) << "a second CreatePool returns the first pool unchanged";
    EXPECT_EQ(pool->AvailableCount(), 9);
    for (int i = 0; i < 30; ++i)
        manager.GetObject(id);
    EXPECT_EQ(pool->CurrentSize(), 30) << "grows to 30";
    EXPECT_TRUE(Errors().empty());
}

// Where a copy ends up under each kind of request.
struct PlacementCase {
    const char* name;
    bool byId;
    // Keep passes no parent argument, Root passes nullptr and Holder passes the holder. The first
    // two differ: Keep leaves the copy under the manager, Root takes it out to no parent at all.
    enum { Keep, Root, Holder } parent;
};

class ManagerPlacement : public Manager, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ManagerPlacement, PutsTheCopyAtTheWorldPoseUnderTheAskedParent) {
    const PlacementCase c = GetParam();
    // Raised by 10 so that a position wrongly taken as local to the holder would come out at (1,
    // 11, 1) and fail.
    holder.transform().SetPosition({0, 10, 0});
    SceneObject& original = Template();
    // Made up front because a request by id can only find an existing pool; the requests by
    // template then use this same pool.
    const std::string id = manager.CreatePool(original, 1, 1, false)->Id();
    const Vector3 at{1, 1, 1};
    const Quaternion rot = Math::AngleAxis(45, Math::Right());
    std::shared_ptr<PoolableObject> obj;
    switch (c.parent) {
    case PlacementCase::Keep:
        obj = c.byId ? manager.GetObject(id, at, rot) : manager.GetObject(original, at, rot);
        break;
    case PlacementCase::Root:
        obj = c.byId ? manager.GetObject(id, at, rot, nullptr) : manager.GetObject(original, at, rot, nullptr);
        break;
    case PlacementCase::Holder:
        obj = c.byId ? manager.GetObject(id, at, rot, holder.transform())
                     : manager.GetObject(original, at, rot, holder.transform());
        break;
    }
    ASSERT_TRUE(obj);
    Transform* expected = c.parent == PlacementCase::Keep   ? &manager.transform()
                          : c.parent == PlacementCase::Root ? nullptr
                                                            : &holder.transform();
    EXPECT_EQ(obj->transform().parent(), expected);
    ExpectNear(obj->transform().position(), at);
    EXPECT_NEAR(std::abs(glm::dot(obj->transform().rotation(), rot)), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Manager, ManagerPlacement,
                         ::testing::Values(PlacementCase{"TemplateKeepsParent", false, PlacementCase::Keep},
                                           PlacementCase{"TemplateToRoot", false, PlacementCase::Root},
                                           PlacementCase{"TemplateToHolder", false, PlacementCase::Holder},
                                           PlacementCase{"IdKeepsParent", true, PlacementCase::Keep},
                                           PlacementCase{"IdToRoot", true, PlacementCase::Root},
                                           PlacementCase{"IdToHolder", true, PlacementCase::Holder}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Manager, MissingTemplatesAndUnknownIdsGiveNone) {
    Ref<SceneObject> gone = Template();
    DestroyNow(*gone);
    // Asking for a copy of a destroyed template is quiet, unlike CreatePool further down, which
    // logs an error for it.
    EXPECT_EQ(manager.GetObject(gone, {}, Math::Identity()), nullptr);
    EXPECT_EQ(manager.GetObject("12345"), nullptr);
    EXPECT_EQ(manager.GetObject("12345", {}, Math::Identity(), nullptr), nullptr);
    EXPECT_TRUE(Log::Entries().empty()) << "silently";

    EXPECT_EQ(manager.CreatePool(gone, 1, 1, false), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"You want to create an object pool for an object that is null!!"});

    // Built directly and not through the manager, so its copies carry an id the manager cannot
    // look up.
    ObjectPool stray("stray", Template(), 1, 1, false, std::numeric_limits<float>::infinity(), holder.transform());
    Log::Clear();
    EXPECT_FALSE(manager.ReleaseObject(stray.GetObject()));
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "KeyNotFound: stray"));
    EXPECT_FALSE(manager.ReleaseObject(nullptr));
}

TEST_F(Manager, TimedReleasesCountTheEngineClockAndStopWithTimeScaleZero) {
    SceneObject& original = Template();
    // The last argument is the pool's own release delay: a copy is queued at the moment it is
    // handed out, with no call to QueueObjectRelease.
    ObjectPool* pool = manager.CreatePool(original, 1, 1, false, 1.0f);
    auto obj = manager.GetObject(pool->Id());
    std::vector<double> released;
    RecordReleases(obj, released);

    Time::SetTimeScale(0);
    // Two seconds' worth of frames, twice the delay, but at scale 0 game time does not move.
    Frames(120);
    EXPECT_TRUE(released.empty()) << "paused game time holds releases back";
    // At half speed a frame adds 1/120 s of game time, which is the 0.5 / 60 allowed for lateness
    // below.
    Time::SetTimeScale(0.5f);
    RunUntil(0.99);
    EXPECT_TRUE(released.empty());
    RunUntil(1.1);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_GT(released[0], 1.0);
    EXPECT_LE(released[0], 1.0 + 0.5 / 60 + 1e-9) << "on the first frame past the due time";
    EXPECT_FALSE(obj->sceneObject->activeSelf());
    EXPECT_EQ(pool->AvailableCount(), 1);
}

TEST_F(Manager, DueReleasesGoOnePerFrame) {
    ObjectPool* pool = manager.CreatePool(Template(), 3, 3, false);
    std::vector<uint64_t> frames;
    for (float delay : {0.010f, 0.011f, 0.012f}) {
        auto obj = manager.GetObject(pool->Id());
        obj->onReleasedEvent.AddListener([&frames] { frames.push_back(Time::frameCount()); });
        manager.QueueObjectRelease(obj, delay);
    }
    Frames(5);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], 1u) << "all three are due on the first frame";
    EXPECT_EQ(frames[1], 2u);
    EXPECT_EQ(frames[2], 3u);
}

TEST_F(Manager, ReleasesQueuedForTheSameTimeGetARandomGapOf50To500Milliseconds) {
    ObjectPool* pool = manager.CreatePool(Template(), 2, 2, false);
    std::vector<double> released;
    for (int i = 0; i < 2; ++i) {
        auto obj = manager.GetObject(pool->Id());
        RecordReleases(obj, released);
        // Both ask for time 1, so the second finds it taken and is moved to between 1.05 and 1.5,
        // which the run to 1.6 covers.
        manager.QueueObjectRelease(obj, 1);
    }
    RunUntil(1.6);
    ASSERT_EQ(released.size(), 2u);
    const double gap = released[1] - released[0];
    // Each release waits for a frame, up to 1/60 s after it is due, so the measured gap can be off
    // by one frame either way.
    EXPECT_GE(gap, 0.05 - 1.0 / 60);
    EXPECT_LE(gap, 0.5 + 1.0 / 60);
}

TEST_F(Manager, AnOffsetThatLandsOnAnotherQueuedReleaseIsDrawnAgainSoNoneIsLost) {
    ObjectPool* pool = manager.CreatePool(Template(), 4, 4, false);
    std::vector<std::shared_ptr<PoolableObject>> copies;
    std::vector<double> released;
    for (int i = 0; i < 4; ++i) {
        copies.push_back(manager.GetObject(pool->Id()));
        RecordReleases(copies.back(), released);
    }
    // At game time 0 a release is due exactly at its delay.
    Random::InitState(7);
    const float offset = Random::Range(0.05f, 0.5f);
    manager.QueueObjectRelease(copies[0], 1.0f);
    manager.QueueObjectRelease(copies[1], 1.0f + offset);
    Random::InitState(7);
    manager.QueueObjectRelease(copies[2], 1.0f); // collides at 1, then at 1 + offset
    manager.QueueObjectRelease(copies[3], 1.0f);
    RunUntil(4);
    EXPECT_EQ(released.size(), 4u);
    for (size_t i = 1; i < released.size(); ++i)
        EXPECT_GT(released[i], released[i - 1]) << "one per frame";
}

TEST_F(Manager, FarIntoAGameReleasesAtOneTimeStayDistinctWhereTheOffsetIsBelowFloatSpacing) {
    // At 3e7 s adjacent floats are 2 s apart, so 0.05 to 0.5 s more is the same float.
    world.clock().time = 3.0e7;
    // Moved together with time, so the fixed clock is not left 3e7 s behind.
    world.clock().fixedTime = 3.0e7;
    ObjectPool* pool = manager.CreatePool(Template(), 3, 3, false);
    std::vector<double> released;
    for (int i = 0; i < 3; ++i) {
        auto obj = manager.GetObject(pool->Id());
        RecordReleases(obj, released);
        manager.QueueObjectRelease(obj, 1);
    }
    // Ten seconds leave room for three releases even when they can only be told apart in steps of
    // 2 s.
    RunUntil(3.0e7 + 10);
    EXPECT_EQ(released.size(), 3u);
}

TEST_F(Manager, ATimedReleaseBelongsToTheHandingOutThatQueuedIt) {
    {
        SCOPED_TRACE("returned early and handed out again");
        ObjectPool* pool = manager.CreatePool(Template(), 1, 1, false, 1.0f);
        auto obj = manager.GetObject(pool->Id()); // due at 1.0
        std::vector<double> released;
        RecordReleases(obj, released);
        RunUntil(0.5);
        // The entry due at 1.0 was queued for this use of the copy, which ends here; the next use
        // gets an entry of its own.
        EXPECT_TRUE(manager.ReleaseObject(obj));
        RunUntil(0.6);
        EXPECT_EQ(manager.GetObject(pool->Id()), obj); // due at about 1.6
        // Past the old due time of 1.0 but short of the new one at about 1.6, so only the stale
        // entry could have acted by now.
        RunUntil(1.3);
        EXPECT_TRUE(obj->sceneObject->activeSelf()) << "the first release was for the earlier user";
        RunUntil(1.7);
        // One from the early return at 0.5 and one from the timer at about 1.6; a third would mean
        // the stale entry had fired as well.
        EXPECT_EQ(released.size(), 2u);
        EXPECT_FALSE(obj->sceneObject->activeSelf());
        EXPECT_EQ(pool->AvailableCount(), 1);
    }
    {
        SCOPED_TRACE("returned early and left idle");
        // The clock runs on from the block before, so the times here are counted from this point.
        const double start = world.clock().time;
        ObjectPool* pool = manager.CreatePool(Template(), 1, 1, false, 1.0f);
        auto obj = manager.GetObject(pool->Id());
        EXPECT_TRUE(manager.ReleaseObject(obj));
        RunUntil(start + 1.2);
        EXPECT_EQ(pool->AvailableCount(), 1) << "the due release finds it in the pool and lists it once";
    }
    {
        SCOPED_TRACE("handed out again by a full pool");
        const double start = world.clock().time;
        ObjectPool* pool = manager.CreatePool(Template(), 1, 1, false, 1.0f);
        auto obj = manager.GetObject(pool->Id());
        RunUntil(start + 0.5);
        // The pool's only copy is still out and its maximum is 1, so the same copy is handed out
        // again with no release in between. Its due time moves from start + 1.0 to about start +
        // 1.5.
        EXPECT_EQ(manager.GetObject(pool->Id()), obj); // queued again
        RunUntil(start + 1.2);
        EXPECT_TRUE(obj->sceneObject->activeSelf());
        RunUntil(start + 1.7);
        EXPECT_FALSE(obj->sceneObject->activeSelf());
    }
}

TEST_F(Manager, RunsTheShrinkStepOfItsPools) {
    SceneObject& original = Template();
    std::vector<std::shared_ptr<PoolableObject>> out;
    for (int i = 0; i < 12; ++i)
        out.push_back(manager.GetObject(original, {}, Math::Identity()));
    for (auto& o : out)
        manager.ReleaseObject(o);
    ObjectPool* pool = manager.CreatePool(original, 0, 0, false);
    EXPECT_EQ(pool->CurrentSize(), 12);
    while (world.clock().time < 62)
        world.RunFrame(0.25);
    EXPECT_EQ(pool->CurrentSize(), 10) << "back to the default minimum";
}

} // namespace
