#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/detail/TriggerPairs.h"

using namespace Engine;
using detail::TriggerPairs;
using ::testing::ElementsAre;

namespace {

std::vector<std::string> heard;

// Records "object:Kind:other"; disables the other collider when told to.
class PairProbe : public Component {
public:
    bool disableOther = false;
    void OnTriggerBegin(Ref<Collider> other) override { Note("Begin", other); }
    void OnTriggerStay(Ref<Collider> other) override { Note("Stay", other); }
    void OnTriggerEnd(Ref<Collider> other) override { Note("End", other); }

private:
    void Note(const char* kind, const Ref<Collider>& other) {
        heard.push_back(sceneObject().name() + ":" + kind + ":" + other->sceneObject().name());
        if (disableOther) other->SetEnabled(false);
    }
};

// The pairs are made by hand: no step runs, so what is heard comes from the merge walk alone.
class TriggerPairsTest : public ::testing::Test {
protected:
    void SetUp() override {
        heard.clear();
        for (const char* name : {"a", "b", "c"}) {
            SceneObject& o = world.CreateObject(name);
            colliders.emplace_back(&o.AddComponent<BoxCollider>());
            probes.push_back(&o.AddComponent<PairProbe>());
        }
    }
    TriggerPairs::Pair Pair(size_t i, size_t j) const {
        const Ref<Collider>& x = colliders[i];
        const Ref<Collider>& y = colliders[j];
        return x->InstanceId() < y->InstanceId() ? TriggerPairs::Pair{x->InstanceId(), y->InstanceId(), x, y}
                                                 : TriggerPairs::Pair{y->InstanceId(), x->InstanceId(), y, x};
    }
    void Step(std::vector<TriggerPairs::Pair> now) {
        std::sort(now.begin(), now.end());
        pairs.Dispatch(now);
    }

    World world;
    std::vector<Ref<Collider>> colliders;
    std::vector<PairProbe*> probes;
    TriggerPairs pairs;
};

TEST_F(TriggerPairsTest, TheMergeWalkGivesBeginStayAndEndInPairOrderLowerIdFirst) {
    Step({Pair(0, 1), Pair(0, 2)});
    EXPECT_THAT(heard, ElementsAre("a:Begin:b", "b:Begin:a", "a:Begin:c", "c:Begin:a"));
    heard.clear();
    Step({Pair(0, 2), Pair(1, 2)});
    EXPECT_THAT(heard, ElementsAre("a:End:b", "b:End:a", "a:Stay:c", "c:Stay:a", "b:Begin:c", "c:Begin:b"));
    EXPECT_EQ(pairs.Count(), 2u);
    heard.clear();
    Step({});
    EXPECT_THAT(heard, ElementsAre("a:End:c", "c:End:a", "b:End:c", "c:End:b"));
    EXPECT_TRUE(pairs.Empty());
}

TEST_F(TriggerPairsTest, ALeftColliderEndsNothingAndADisabledOneStopsTheDelivery) {
    Step({Pair(0, 1), Pair(1, 2)});
    heard.clear();
    pairs.Left(colliders[0]->InstanceId());
    EXPECT_EQ(pairs.Count(), 1u); // its pair went without an end
    probes[1]->disableOther = true;
    Step({Pair(1, 2)});
    // b disables c on hearing the stay: c hears nothing of it.
    EXPECT_THAT(heard, ElementsAre("b:Stay:c"));
    colliders[2]->SetEnabled(true);
    probes[1]->disableOther = false;
    heard.clear();
    pairs.DropIneligible();
    EXPECT_EQ(pairs.Count(), 1u); // all eligible again: nothing dropped
    colliders[1]->SetEnabled(false);
    pairs.DropIneligible();
    EXPECT_TRUE(pairs.Empty());
    EXPECT_TRUE(heard.empty());
}

} // namespace
