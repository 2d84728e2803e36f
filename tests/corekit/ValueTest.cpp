#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "corekit/patterns/Value.h"
#include "platform/core/World.h"

namespace {

// A value of T with one listener that records what it hears.
template <class T> struct Observed {
    // The listener captures this, so an Observed must stay where it was built. Adding the listener
    // does not report the initial value.
    explicit Observed(T initial) : value(initial) {
        value.AddChangeListener([this](T v) { heard.push_back(v); });
    }
    Value<T> value;
    std::vector<T> heard;
};

TEST(ValueTest, SetTellsOnlyOnAChangeAndPreviousFollowsEveryAssignment) {
    Observed<int> o(3);
    o.value.Set(3);
    EXPECT_TRUE(o.heard.empty());
    EXPECT_EQ(o.value.PreviousValue(), 3);

    o.value.Set(4);
    EXPECT_EQ(o.heard, std::vector<int>{4});
    EXPECT_EQ(o.value.Get(), 4);
    EXPECT_EQ(o.value.CurrentValue(), 4);
    EXPECT_EQ(o.value.PreviousValue(), 3);
    EXPECT_EQ(o.value.GetPreviousValue(), 3);

    o.value.Set(4); // nothing changes, yet the previous value moves on
    EXPECT_EQ(o.heard.size(), 1u);
    EXPECT_EQ(o.value.PreviousValue(), 4);
}

TEST(ValueTest, TheFilterSeesTheHeldAndTheAskedValueAndItsResultIsCompared) {
    Observed<int> o(10);
    std::vector<std::pair<int, int>> seen;
    o.value.SetFilter([&](int previous, int asked) {
        seen.emplace_back(previous, asked);
        return std::clamp(asked, 0, 10);
    });
    // 15 is clamped to 10, which equals the held value, so nobody is told.
    o.value.Set(15);
    EXPECT_EQ(o.value.Get(), 10);
    EXPECT_TRUE(o.heard.empty());

    // Forcing skips the comparison but not the filter: the listener hears 10, not 15.
    o.value.SetAndForceUpdate(15);
    EXPECT_EQ(o.heard, std::vector<int>{10});

    o.value.Set(-3);
    EXPECT_EQ(o.heard, (std::vector<int>{10, 0}));
    EXPECT_EQ(o.value.PreviousValue(), 10);
    // The filter ran once per assignment, the forced one included, and received the held value
    // rather than PreviousValue().
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{10, 15}, {10, 15}, {10, -3}}));

    o.value.SetFilter(nullptr);
    o.value.Set(42);
    EXPECT_EQ(o.value.Get(), 42);
}

TEST(ValueTest, AFilterKeepingTheHeldValueSilencesSetWhilePreviousFollows) {
    Observed<int> o(1);
    o.value.SetFilter([](int previous, int) { return previous; });
    o.value.Set(2);
    o.value.Set(3);
    EXPECT_TRUE(o.heard.empty());
    EXPECT_EQ(o.value.Get(), 1);
    EXPECT_EQ(o.value.PreviousValue(), 1);
}

TEST(ValueTest, SetAndDontUpdateTellsNobodyAndTheNextEqualSetFindsNoChange) {
    Observed<int> o(0);
    // The 7 is stored silently, so the Set that follows compares 7 with 7.
    o.value.SetAndDontUpdate(7);
    o.value.Set(7);
    EXPECT_TRUE(o.heard.empty());
    EXPECT_EQ(o.value.Get(), 7);
}

TEST(ValueTest, WithoutListenersAssignmentsStillFilterAndMove) {
    Value<int> value;
    EXPECT_EQ(value.Get(), 0);
    value.SetFilter([](int, int asked) { return asked * 2; });
    value.Set(2);
    // The forced assignment is filtered too: the 2 above was stored as 4, and 3 becomes 6, leaving
    // 4 as the previous value.
    value.SetAndForceUpdate(3);
    EXPECT_EQ(value.Get(), 6);
    EXPECT_EQ(value.PreviousValue(), 4);
}

TEST(ValueTest, ReferencesToldOnEveryChangeBetweenNullAndPresent) {
    auto a = std::make_shared<int>(1);
    Observed<std::shared_ptr<int>> o(nullptr);
    o.value.Set(nullptr);
    EXPECT_TRUE(o.heard.empty());
    o.value.Set(a);
    o.value.Set(a);
    o.value.Set(nullptr);
    EXPECT_EQ(o.heard, (std::vector<std::shared_ptr<int>>{a, nullptr}));
}

TEST(ValueTest, IsComparesWithTheSameEqualityAsTheChangeTest) {
    // Both ints are 0, so telling &x from &y shows that pointers are compared by address.
    int x = 0, y = 0;
    Value<int*> held(nullptr);
    EXPECT_TRUE(held.Is(nullptr));
    EXPECT_FALSE(held.Is(&x));
    held.Set(&x);
    EXPECT_TRUE(held.Is(&x));
    EXPECT_FALSE(held.Is(&y));
    EXPECT_FALSE(held.Is(nullptr));

    Value<int> number(5);
    EXPECT_TRUE(number.Is(5));
    EXPECT_FALSE(number.Is(6));
}

TEST(ValueTest, ARefToADestroyedObjectCountsAsNull) {
    Engine::World world;
    auto& obj = world.CreateObject("target");
    Observed<Engine::Ref<Engine::SceneObject>> o{Engine::Ref<Engine::SceneObject>(obj)};
    // The held Ref now equals nullptr without any assignment, which is why setting nullptr below
    // is no change.
    Engine::DestroyNow(obj);
    EXPECT_TRUE(o.value.Is(nullptr));
    o.value.Set(nullptr);
    EXPECT_TRUE(o.heard.empty());
}

TEST(ValueTest, AFailingFilterLeavesTheValueAsItWas) {
    Observed<int> o(1);
    o.value.Set(2);
    o.value.SetFilter([](int, int asked) -> int {
        if (asked < 0) throw std::invalid_argument("negative");
        return asked;
    });
    // The filter throws before anything is stored. Had the previous value moved first, it would
    // now be 2 instead of 1.
    EXPECT_THROW(o.value.Set(-1), std::invalid_argument);
    EXPECT_EQ(o.value.Get(), 2);
    EXPECT_EQ(o.value.PreviousValue(), 1);
    EXPECT_EQ(o.heard, std::vector<int>{2});
}

TEST(ValueTest, AFailingListenerEndsTheNotificationAfterTheAssignment) {
    Value<int> value(0);
    std::vector<int> later;
    value.AddChangeListener([](int) { throw std::runtime_error("listener failed"); });
    value.AddChangeListener([&](int v) { later.push_back(v); });
    // The value is stored before listeners run in the order they were added. The first one's
    // exception leaves Set, so the second is not reached.
    EXPECT_THROW(value.Set(5), std::runtime_error);
    EXPECT_EQ(value.Get(), 5);
    EXPECT_TRUE(later.empty());
}

TEST(ValueTest, RemovingAChangeListenerTakesTheLastEqualOne) {
    Value<int> value(0);
    int calls = 0;
    const Value<int>::ChangeListener count = [&](int) { ++calls; };
    value.AddChangeListener(count);
    value.AddChangeListener(count);
    // One call removes one registration, so the other copy still counts the next change.
    value.RemoveChangeListener(count);
    value.Set(1);
    EXPECT_EQ(calls, 1);
    value.RemoveChangeListener(count);
    value.Set(2);
    EXPECT_EQ(calls, 1);
}

} // namespace
