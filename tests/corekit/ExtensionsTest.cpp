#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "corekit/extensions/ColorExtensions.h"
#include "corekit/extensions/ComponentExtensions.h"
#include "corekit/extensions/DebugExtensions.h"
#include "corekit/extensions/ListExtensions.h"
#include "platform/core/Random.h"

using namespace Engine;
using CoreKit::ListExtensions;

namespace {

// The next draw after `seed`, to tell whether a call drew anything.
float FirstDrawAfter(uint64_t seed) {
    // Seeding replaces the global state, so a caller must take its own next value before calling
    // this.
    Random::InitState(seed);
    return Random::Value();
}

TEST(CoreKitLists, GetRandomOfNothingDrawsNothing) {
    std::vector<int> empty;
    const std::vector<int>* none = nullptr;
    Random::InitState(9);
    EXPECT_EQ(ListExtensions::GetRandom(empty), 0);
    EXPECT_EQ(ListExtensions::GetRandom(none), 0);
    float next = Random::Value();
    EXPECT_EQ(next, FirstDrawAfter(9));

    World world;
    std::vector<Ref<SceneObject>> refs;
    EXPECT_FALSE(ListExtensions::GetRandom(refs));
    std::array<int, 1> one{7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ListExtensions::GetRandom(one), 7);
}

TEST(CoreKitLists, GetRandomReachesEveryElement) {
    std::vector<int> v{1, 2, 3};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(ListExtensions::GetRandom(v));
    EXPECT_EQ(seen.size(), 3u);
}

TEST(CoreKitLists, ShuffleDrawsOncePerPositionButTheLast) {
    std::vector<int> single{1}, empty;
    Random::InitState(3);
    // With fewer than two elements there is no position to swap, so the sequence must not advance.
    ListExtensions::Shuffle(single);
    ListExtensions::Shuffle(empty);
    float next = Random::Value();
    EXPECT_EQ(next, FirstDrawAfter(3));

    int swapped = 0;
    for (uint64_t seed = 0; seed < 400; ++seed) {
        Random::InitState(seed);
        std::vector<int> two{1, 2};
        ListExtensions::Shuffle(two);
        // Counts how often the pair was turned round. A fair shuffle does so in about 200 of 400
        // runs; the bounds below leave a wide margin, and the fixed seeds make the count
        // repeatable.
        swapped += two[0] == 2;
        // Exactly one draw: the next value matches a source that drew one number.
        float after = Random::Value();
        // Replays the same seed with a single Range call in place of the shuffle; the values after
        // both must agree.
        Random::InitState(seed);
        (void)Random::Range(0, 2);
        EXPECT_EQ(after, Random::Value());
    }
    EXPECT_GT(swapped, 150);
    EXPECT_LT(swapped, 250);

    std::vector<int> many{1, 2, 3, 4, 5, 6};
    ListExtensions::Shuffle(many);
    // Sorting removes the random order, leaving only the question whether an element was lost or
    // doubled.
    std::sort(many.begin(), many.end());
    EXPECT_EQ(many, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(CoreKitLists, NullOrEmptyAndForEach) {
    const std::vector<int>* none = nullptr;
    std::vector<int> empty, full{1, 2, 3};
    EXPECT_TRUE(ListExtensions::IsNullOrEmpty(none));
    EXPECT_TRUE(ListExtensions::IsNullOrEmpty(empty));
    EXPECT_FALSE(ListExtensions::IsNullOrEmpty(full));

    std::vector<int> visited;
    EXPECT_THROW(ListExtensions::ForEach(full,
                                         [&](int v) {
                                             // The value is recorded before the throw, so 2 is in
                                             // the list. The exception leaves ForEach at once and
                                             // 3 is not visited.
                                             visited.push_back(v);
                                             if (v == 2) throw std::runtime_error("stop");
                                         }),
                 std::runtime_error);
    EXPECT_EQ(visited, (std::vector<int>{1, 2}));
}

TEST(CoreKitComponents, AddIfNotExistsAddsOnce) {
    struct Marker : Component {};
    World world;
    auto& obj = world.CreateObject("o");
    Marker& a = CoreKit::ComponentExtensions::AddIfNotExists<Marker>(obj);
    // This call passes a component instead of an object; it must find the Marker already on that
    // component's object, which is a itself.
    Marker& b = CoreKit::ComponentExtensions::AddIfNotExists<Marker>(a);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(obj.GetComponents<Marker>().size(), 1u);
}

TEST(CoreKitDebug, LogWrapsTheMessageInItsColour) {
    Log::Clear();
    CoreKit::DebugExtensions::Log(nullptr, "saw", Color(1, 0, 0));
    // Channels are rounded and limited to one byte: 0.5 * 255 = 127.5 becomes 80 in hex, and 1.5
    // is cut to FF.
    CoreKit::DebugExtensions::Log(nullptr, "half", Color(0.5f, 0, 1.5f));
    auto entries = Log::Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "<color=#FF0000>saw</color>");
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_EQ(entries[1].message, "<color=#8000FF>half</color>");
}

TEST(CoreKitColors, HtmlStrings) {
    World world;
    auto& c = world.CreateObject("o").AddComponent<Component>();
    struct Case {
        const char* text;
        bool ok;
        Color expected;
    };
    const Case cases[] = {{"#FF0000", true, {1, 0, 0, 1}},
                          {"#f00", true, {1, 0, 0, 1}},
                          {"#00ff0080", true, {0, 1, 0, 128.0f / 255}},
                          {"red", true, {1, 0, 0, 1}},
                          {"#12345", false, {}},
                          {"#gg0000", false, {}},
                          {"", false, {}},
                          {"notacolour", false, {}}};
    for (const auto& k : cases) {
        Color out{9, 9, 9, 9};
        EXPECT_EQ(CoreKit::ColorExtensions::TryGetColor(c, k.text, out), k.ok) << k.text;
        if (k.ok)
            EXPECT_EQ(out, k.expected) << k.text;
        else
            EXPECT_EQ(out, Color(9, 9, 9, 9)) << k.text;
    }
}

} // namespace
