#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

#include "corekit/pooling/ObjectPool.h"
#include "corekit/pooling/PoolingManager.h"
#include "tests/corekit/pooling/PoolFixture.h"

using namespace Engine;
using CoreKit::ObjectPool;
using CoreKit::PoolableObject;
using PoolTests::PoolWorld;

namespace {

// Passed as the release delay to mean that copies are not taken back by time; the last test passes
// 1 instead.
constexpr float Never = std::numeric_limits<float>::infinity();

struct Counted {
    std::shared_ptr<PoolableObject> obj;
    int uses = 0;
    int releases = 0;
};

// A copy from the pool with counters on its two events.
std::shared_ptr<Counted> Take(ObjectPool& pool) {
    auto c = std::make_shared<Counted>();
    c->obj = pool.GetObject();
    return c;
}

void Listen(Counted& c) {
    c.obj->onUseEvent.AddListener([&c] { ++c.uses; });
    c.obj->onReleasedEvent.AddListener([&c] { ++c.releases; });
}

// ---------------------------------------------------------------- sizes and growth

struct SizeCase {
    int32_t minSize;
    int32_t maxSize;
    int32_t idle;     // copies made at construction
    int32_t distinct; // copies ever handed out, asking two more times than that
};

// Joins the shared pool fixture with a SizeCase parameter, which TEST_P reads through GetParam.
class PoolSizes : public PoolWorld, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PoolSizes, GrowsToItsMaximumThenHandsOutTheSameCopiesAgain) {
    const SizeCase c = GetParam();
    ObjectPool pool("crates", Template(), c.minSize, c.maxSize, false, Never, holder.transform());
    EXPECT_EQ(pool.AvailableCount(), c.idle);
    EXPECT_EQ(holder.transform().childCount(), static_cast<size_t>(c.idle) + 1)
        << "the idle copies and the template copy";

    std::set<SceneObject*> seen;
    size_t nones = 0;
    // Asking two times more than there are copies forces a full pool to repeat itself. With sizes
    // 1 and 4, six requests yield four different objects, and the set ignores the repeats.
    for (int i = 0; i < c.distinct + 2; ++i) {
        auto obj = pool.GetObject();
        if (!obj) {
            ++nones;
            continue;
        }
        EXPECT_TRUE(obj->sceneObject->activeSelf());
        seen.insert(obj->sceneObject.Get());
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.distinct));
    EXPECT_EQ(pool.CurrentSize(), c.distinct);
    EXPECT_EQ(pool.InUseCount(), c.distinct);
    // A pool limited to 0 fails both of its requests, and each failure logs one error; the other
    // cases reuse a copy instead of failing.
    EXPECT_EQ(nones, c.distinct == 0 ? 2u : 0u);
    EXPECT_EQ(Errors().size(), nones) << "a pool with nothing to hand out says so";
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolSizes,
                         ::testing::Values(SizeCase{3, 2, 3, 3},  // the maximum is raised to the minimum
                                           SizeCase{1, 4, 1, 4},  // grows one copy per request
                                           SizeCase{0, 0, 0, 0},  // nothing to hand out, ever
                                           SizeCase{-2, 1, 0, 1}) // negative sizes count as 0
);

// ---------------------------------------------------------------- hand out and take back

using Pool = PoolWorld;

TEST_F(Pool, HandsOutTheLastMadeCopyFirstAndReusesReturnedCopies) {
    holder.transform().SetPosition({10, 0, 0});
    holder.transform().SetRotation(Math::AngleAxis(90, Math::Up()));
    SceneObject& original = Template(7);
    ObjectPool pool("crates", original, 2, 2, false, Never, holder.transform());
    original.GetComponent<PoolTests::PooledCrate>()->weight = 9; // the pool copied the template as it was

    Transform& templateCopy = holder.transform().GetChild(0);
    EXPECT_FALSE(templateCopy.sceneObject().activeSelf());
    auto a = pool.GetObject();
    auto b = pool.GetObject();
    EXPECT_EQ(a->sceneObject.Get(), &holder.transform().GetChild(2).sceneObject());
    EXPECT_EQ(b->sceneObject.Get(), &holder.transform().GetChild(1).sceneObject());
    EXPECT_EQ(WeightOf(*a->sceneObject), 7);
    EXPECT_EQ(a->PoolId(), "crates");

    int released = 0;
    a->onReleasedEvent.AddListener([&] { ++released; });
    SceneObject& elsewhere = world.CreateObject("Elsewhere");
    a->transform().SetParent(&elsewhere.transform());
    a->transform().SetPosition({5, 6, 7});
    const size_t objects = world.ObjectCount();

    EXPECT_TRUE(pool.TryPoolObject(a));
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(a->sceneObject->activeSelf());
    EXPECT_EQ(a->transform().parent(), &holder.transform());
    ExpectNear(a->transform().position(), {5, 6, 7});
    EXPECT_EQ(pool.AvailableCount(), 1);
    EXPECT_EQ(pool.InUseCount(), 1);

    auto again = pool.GetObject();
    EXPECT_EQ(again, a);
    EXPECT_TRUE(a->sceneObject->activeSelf());
    EXPECT_EQ(world.ObjectCount(), objects) << "reuse makes nothing new";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Pool, AFullPoolHandsOutTheCopyInUseLongestAgainWithoutReleasingIt) {
    ObjectPool pool("crates", Template(), 1, 2, false, Never, holder.transform());
    auto first = Take(pool);
    Listen(*first);
    auto second = Take(pool);
    Listen(*second);
    EXPECT_NE(first->obj, second->obj) << "below the maximum a new copy is made";

    // Both copies are out and the maximum is 2, so the one handed out first serves again. Its use
    // event is raised but its release event is not, so its earlier user is not told.
    EXPECT_EQ(pool.GetObject(), first->obj);
    EXPECT_EQ(first->uses, 1) << "raised again for the second handing-out";
    EXPECT_EQ(first->releases, 0);
    EXPECT_EQ(pool.CurrentSize(), 2);
    // The copy taken again now stands last, so the next one taken is the second copy.
    EXPECT_EQ(pool.GetObject(), second->obj);
}

TEST_F(Pool, MisuseIsLoggedAndChangesNothing) {
    ObjectPool broken("broken", nullptr, 2, 4, false, Never, holder.transform());
    EXPECT_FALSE(broken.IsInitialized());
    EXPECT_EQ(broken.GetObject(), nullptr);

    ObjectPool pool("crates", Template(), 1, 1, false, Never, holder.transform());
    ObjectPool other("barrels", Template(), 1, 1, false, Never, holder.transform());
    auto mine = pool.GetObject();
    auto theirs = other.GetObject();
    // An uninitialised pool rejects the call before it looks at the copy, hence the same message
    // as for GetObject.
    EXPECT_FALSE(broken.TryPoolObject(mine));
    EXPECT_FALSE(pool.TryPoolObject(nullptr));
    EXPECT_FALSE(pool.TryPoolObject(theirs));
    mine->Init("barrels");

    // The order matters: the constructor, GetObject, the three TryPoolObject calls and Init each
    // log one line, in the order they ran.
    const std::vector<std::string> expected = {
        "You want to create an object pool for an object that is null!!",
        "This pool can not be used, it's not initialized properly!",
        "This pool can not be used, it's not initialized properly!",
        "The object you want to pool is null!!",
        "You want to put an object back in this pool, but it doesn't belong here!!",
        "You are attempting to initialize a poolable object, but it's already initialized!!",
    };
    EXPECT_EQ(Errors(), expected);
    EXPECT_EQ(mine->PoolId(), "crates");
    EXPECT_TRUE(theirs->sceneObject->activeSelf()) << "the foreign copy is left with its user";
    EXPECT_EQ(pool.InUseCount(), 1);
    EXPECT_EQ(pool.AvailableCount(), 0);
    EXPECT_EQ(other.InUseCount(), 1);
    EXPECT_EQ(other.AvailableCount(), 0);
}

TEST_F(Pool, ACopyReturnedTwiceIsListedOnceSoTwoUsersNeverShareIt) {
    ObjectPool pool("crates", Template(), 2, 2, false, Never, holder.transform());
    auto a = Take(pool);
    Listen(*a);
    auto b = pool.GetObject();

    EXPECT_TRUE(pool.TryPoolObject(a->obj));
    // The second return succeeds without a second release event or a second idle entry.
    EXPECT_TRUE(pool.TryPoolObject(a->obj)) << "it is in the pool";
    EXPECT_EQ(a->releases, 1);
    EXPECT_EQ(pool.AvailableCount(), 1);

    auto x = pool.GetObject();
    // After a goes out again, b has been in use longest. Had a been listed twice, this request
    // would have handed it to a second user.
    auto y = pool.GetObject();
    EXPECT_EQ(x, a->obj);
    EXPECT_EQ(y, b) << "the pool is full, so the copy in use longest serves again";
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Pool, CopiesDestroyedByOthersAreForgottenAndReplaced) {
    {
        SCOPED_TRACE("destroyed while idle");
        ObjectPool pool("idle", Template(), 2, 2, false, Never, holder.transform());
        auto& lastMade = holder.transform().children().back()->sceneObject();
        DestroyNow(lastMade);
        auto a = pool.GetObject();
        auto b = pool.GetObject();
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->sceneObject && b->sceneObject);
        EXPECT_NE(a, b);
        EXPECT_EQ(pool.CurrentSize(), 2);
    }
    {
        SCOPED_TRACE("destroyed in use, then returned");
        ObjectPool pool("returned", Template(), 1, 1, false, Never, holder.transform());
        auto a = pool.GetObject();
        DestroyNow(*a->sceneObject);
        EXPECT_FALSE(pool.TryPoolObject(a));
        EXPECT_EQ(Errors(), std::vector<std::string>{"The object you want to pool is null!!"});
        EXPECT_EQ(pool.CurrentSize(), 0);
        auto b = pool.GetObject();
        ASSERT_TRUE(b && b->sceneObject);
        EXPECT_EQ(pool.CurrentSize(), 1);
    }
    {
        SCOPED_TRACE("destroyed in use, never returned, pool full");
        ObjectPool pool("full", Template(), 1, 1, false, Never, holder.transform());
        auto a = pool.GetObject();
        DestroyNow(*a->sceneObject);
        auto b = pool.GetObject();
        ASSERT_TRUE(b && b->sceneObject) << "a destroyed copy is never handed out again";
        EXPECT_NE(a, b);
        EXPECT_EQ(pool.InUseCount(), 1);
    }
    {
        SCOPED_TRACE("destroyed in use, its last handle dropped, pool full");
        ObjectPool pool("dropped", Template(), 1, 1, false, Never, holder.transform());
        DestroyNow(*pool.GetObject()->sceneObject);
        auto b = pool.GetObject();
        ASSERT_TRUE(b && b->sceneObject);
        EXPECT_EQ(pool.CurrentSize(), 1);
        EXPECT_EQ(pool.InUseCount(), 1);
    }
}

// ---------------------------------------------------------------- random use

// A seeded run of everything users do to a small pool: take, return now or after a delay, let
// frames and the shrink step run, destroy copies and drop handles, in any order. The pool's books
// must balance after every step and it must keep handing out live copies.
class PoolRandomUse : public PoolWorld, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(PoolRandomUse, KeepsItsBooksAndHandsOutLiveCopiesWhateverItsUsersDo) {
    constexpr int32_t MaxSize = 3;
    std::mt19937 rng(GetParam()); // its output is fixed by the standard, so every seed replays the same run
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
    auto& manager = CoreKit::PoolingManager::Instance();
    // Releases are queued by hand: a pool's own timed release would hold every copy it hands out.
    ObjectPool* pool = manager.CreatePool(Template(), 1, MaxSize, true);
    std::vector<std::shared_ptr<PoolableObject>> held; // the users' handles; a handle may be held twice

    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const size_t op = pick(7);
        if (op <= 1 || held.empty()) {
            auto obj = pool->GetObject();
            ASSERT_TRUE(obj && obj->sceneObject);
            EXPECT_TRUE(obj->sceneObject->activeSelf());
            held.push_back(std::move(obj));
        } else if (op == 2) {
            const auto& obj = held[pick(held.size())];
            EXPECT_EQ(pool->TryPoolObject(obj), static_cast<bool>(obj->sceneObject));
        } else if (op == 3) {
            // Mostly single frames for the timed releases; now and then a long idle stretch for the shrink step.
            const bool idle = pick(8) == 0;
            for (size_t i = 0, n = 1 + pick(30); i < n; ++i)
                world.RunFrame(idle ? 25.0 : 1.0 / 60);
            pool->Update();
        } else if (op == 4) {
            manager.QueueObjectRelease(held[pick(held.size())], static_cast<float>(pick(3)) * 0.25f);
        } else if (op == 5) {
            if (SceneObject* copy = held[pick(held.size())]->sceneObject.Get()) DestroyNow(*copy);
        } else {
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick(held.size())));
        }
        ASSERT_EQ(pool->CurrentSize(), pool->AvailableCount() + pool->InUseCount());
        ASSERT_LE(pool->CurrentSize(), MaxSize);
    }
    const auto errors = Errors();
    EXPECT_TRUE(std::all_of(errors.begin(), errors.end(), [](const std::string& e) {
        return e == "The object you want to pool is null!!";
    })) << "returning a destroyed copy is the only misuse in the run";
}

INSTANTIATE_TEST_SUITE_P(Pool, PoolRandomUse, ::testing::Range(1u, 9u));

TEST_F(Pool, TheShrinkStepDestroysOneIdleCopyEveryHalfSecondAfterAMinuteIdle) {
    ObjectPool shrinking("shrinking", Template(), 1, 4, true, Never, holder.transform());
    ObjectPool keeping("keeping", Template(), 1, 4, false, Never, holder.transform());
    for (ObjectPool* pool : {&shrinking, &keeping}) {
        std::vector<std::shared_ptr<PoolableObject>> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(pool->GetObject());
        for (auto& o : out)
            pool->TryPoolObject(o);
    }
    std::vector<double> drops;
    while (world.clock().time < 70) {
        const int32_t before = shrinking.CurrentSize();
        shrinking.Update();
        keeping.Update();
        if (shrinking.CurrentSize() < before) drops.push_back(world.clock().time);
        world.RunFrame(0.25);
    }
    ASSERT_EQ(drops.size(), 3u) << "down to the minimum of 1";
    EXPECT_GT(drops[0], 60.0);
    EXPECT_LE(drops[0], 60.25);
    for (size_t i = 1; i < drops.size(); ++i) {
        EXPECT_GE(drops[i] - drops[i - 1], 0.5);
        EXPECT_LE(drops[i] - drops[i - 1], 0.75);
    }
    EXPECT_EQ(shrinking.AvailableCount(), 1);
    EXPECT_EQ(keeping.CurrentSize(), 4);
    // Each pool's children: the template copy and its idle copies.
    EXPECT_EQ(holder.transform().childCount(), 2u + 5u);
}

TEST_F(Pool, OnlyATimedReleaseBringsThePoolingManagerIntoBeing) {
    ObjectPool untimed("untimed", Template(), 1, 2, false, Never, holder.transform());
    // A full round trip without a time limit must not create the manager, since the check after
    // the timed pool would then prove nothing.
    untimed.TryPoolObject(untimed.GetObject());
    EXPECT_FALSE(FindFirst<CoreKit::PoolingManager>());

    ObjectPool timed("timed", Template(), 1, 2, false, 1, holder.transform());
    timed.GetObject();
    EXPECT_TRUE(FindFirst<CoreKit::PoolingManager>());
}

} // namespace
