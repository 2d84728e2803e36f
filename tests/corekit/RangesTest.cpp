#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "corekit/math/FloatRange.h"
#include "corekit/math/IntRange.h"
#include "corekit/math/Vector2Range.h"
#include "corekit/math/Vector3Range.h"
#include "platform/core/Random.h"

using namespace CoreKit;
using Engine::Random;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t IntMin = std::numeric_limits<int32_t>::min();
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(CoreKitRanges, IntInterpolationClampsTimeAndTruncatesTowardZero) {
    struct Case {
        int32_t min, max;
        float time;
        int32_t expected;
    };
    const Case cases[] = {
        {0, 10, 0.55f, 5},
        {-10, 0, 0.45f, -5},
        {0, 10, 1, 10},
        {0, 10, 2, 10},
        {0, 10, -1, 0},
        {0, 10, 0.99f, 9},
        {10, 0, 0.25f, 7},
        {3, 3, 0.5f, 3},
        // The float nearest the top bound lies past it: the result saturates instead of overflowing.
        {0, IntMax, 1, IntMax},
        {IntMin, IntMax, 0, IntMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntRange(c.min, c.max).Get(c.time), c.expected) << c.min << ".." << c.max << " at " << c.time;
}

TEST(CoreKitRanges, IntDrawsAreHalfOpenFromTheSharedSource) {
    IntRange range(0, 10);
    Random::InitState(42);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(range.Get());
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // The same seed gives the shared source's own half-open draws, one per call.
    Random::InitState(7);
    const int32_t a = range.Get(), b = range.Get();
    Random::InitState(7);
    EXPECT_EQ(a, Random::Range(0, 10));
    EXPECT_EQ(b, Random::Range(0, 10));

    EXPECT_EQ(IntRange(3, 3).Get(), 3);
    EXPECT_EQ(IntRange().Get(), 0);
}

TEST(CoreKitRanges, FloatAndVectorDrawsAreClosedPerComponentInOrder) {
    Random::InitState(11);
    // The three ranges take six numbers from one source: one for the float, then x and y, then x,
    // y and z. The replay below must keep this order, since one draw more or less would shift
    // those after it.
    const float f = FloatRange(-2, 3).Get();
    const Vector2 v2 = Vector2Range({0, 10}, {1, 20}).Get();
    const Vector3 v3 = Vector3Range({0, 0, -5}, {1, 2, -4}).Get();
    Random::InitState(11);
    EXPECT_EQ(f, Random::Range(-2.0f, 3.0f));
    const float x2 = Random::Range(0.0f, 1.0f), y2 = Random::Range(10.0f, 20.0f);
    EXPECT_EQ(v2, Vector2(x2, y2));
    const float x3 = Random::Range(0.0f, 1.0f), y3 = Random::Range(0.0f, 2.0f), z3 = Random::Range(-5.0f, -4.0f);
    EXPECT_EQ(v3, Vector3(x3, y3, z3));

    // Closed: a range of one point gives that point.
    EXPECT_EQ(FloatRange(2.5f, 2.5f).Get(), 2.5f);
    EXPECT_EQ(Vector3Range({1, 2, 3}, {1, 2, 3}).Get(), Vector3(1, 2, 3));
    for (int i = 0; i < 500; ++i) {
        const float d = FloatRange(0, 1).Get();
        EXPECT_TRUE(d >= 0 && d <= 1) << d;
    }
}

TEST(CoreKitRanges, FloatClampAndTests) {
    struct Case {
        float min, max, value;
        float clamped;
        bool exclusive, inclusive;
    };
    const Case cases[] = {
        {0, 1, 0, 0, false, true},
        {0, 1, 1, 1, false, true},
        {0, 1, 0.5f, 0.5f, true, true},
        {0, 1, 1.5f, 1, false, false},
        {0, 1, -2, 0, false, false},
        // Crossed bounds: below min gives min, everything else max, and no value is inside.
        {5, 1, 3, 5, false, false},
        {5, 1, 7, 1, false, false},
        {5, 1, 0, 5, false, false},
    };
    for (const Case& c : cases) {
        FloatRange r(c.min, c.max);
        EXPECT_EQ(r.Clamp(c.value), c.clamped) << c.min << ".." << c.max << " " << c.value;
        float inPlace = c.value;
        r.Clamp(&inPlace);
        EXPECT_EQ(inPlace, c.clamped);
        EXPECT_EQ(r.IsInRangeExclusive(c.value), c.exclusive) << c.value;
        EXPECT_EQ(r.IsInRangeInclusive(c.value), c.inclusive) << c.value;
    }
    FloatRange unit(0, 1);
    EXPECT_FLOAT_EQ(unit.Get(0.25f), 0.25f);
    EXPECT_FALSE(unit.IsInRangeExclusive(NaN));
    EXPECT_FALSE(unit.IsInRangeInclusive(NaN));

    IntRange point(3, 3);
    EXPECT_FALSE(point.IsInRangeExclusive(3));
    EXPECT_TRUE(point.IsInRangeInclusive(3));
    EXPECT_EQ(IntRange(5, 1).Clamp(3), 5);
}

TEST(CoreKitRanges, VectorTestsHoldOnlyWhenEveryComponentPasses) {
    Vector2Range square({0, 0}, {1, 1});
    // One component on the bound is enough to fail the exclusive test, although x lies well
    // inside.
    EXPECT_FALSE(square.IsInRangeExclusive({0.5f, 1}));
    EXPECT_TRUE(square.IsInRangeInclusive({0.5f, 1}));
    EXPECT_TRUE(square.IsInRangeExclusive({0.5f, 0.5f}));
    EXPECT_FALSE(square.IsInRangeInclusive({0.5f, NaN}));
    EXPECT_EQ(square.Clamp(Vector2(2, -1)), Vector2(1, 0));
    EXPECT_EQ(square.Get(0.5f), Vector2(0.5f, 0.5f));
    // A time past 1 is held to 1, which gives the upper corner; below, a time of -1 gives the
    // lower one.
    EXPECT_EQ(square.Get(3), Vector2(1, 1));

    Vector3Range box({0, 0, 0}, {1, 2, 3});
    EXPECT_TRUE(box.IsInRangeExclusive({0.5f, 1, 2.9f}));
    EXPECT_FALSE(box.IsInRangeExclusive({0.5f, 1, 3}));
    EXPECT_TRUE(box.IsInRangeInclusive({0, 2, 3}));
    EXPECT_FALSE(box.IsInRangeInclusive({0, 2, 3.01f}));
    // Each component is clamped by itself: -1 rises to 0, 5 falls to 2, and 1.5 stays.
    Vector3 v{-1, 5, 1.5f};
    box.Clamp(&v);
    EXPECT_EQ(v, Vector3(0, 2, 1.5f));
    EXPECT_EQ(box.Get(-1), Vector3(0, 0, 0));
    EXPECT_EQ(box.Get(0.5f), Vector3(0.5f, 1, 1.5f));
}

} // namespace
