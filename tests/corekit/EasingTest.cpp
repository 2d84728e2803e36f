#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "corekit/math/Easer.h"
#include "corekit/math/Easing.h"
#include "platform/core/World.h"
#include "platform/reflect/ComponentRegistry.h"

using namespace CoreKit;
using Type = Easing::EaseType;

namespace {

// ---------------------------------------------------------------- the curves

// Each curve's closed formula in double precision with the exact constants: what the float
// evaluation must come close to. The bounce arcs are written as the fractions they stand for.
double BounceOut(double p) {
    // The four arcs meet at height 1, so the curve has no jumps. At 4/11 the first gives 121 *
    // (16/121) / 16 = 1, and at 8/11 the second gives 4.8 - 7.2 + 3.4 = 1.
    if (p < 4 / 11.0) return 121 * p * p / 16;
    if (p < 8 / 11.0) return 363 / 40.0 * p * p - 99 / 10.0 * p + 17 / 5.0;
    if (p < 9 / 10.0) return 4356 / 361.0 * p * p - 35442 / 1805.0 * p + 16061 / 1805.0;
    return 54 / 5.0 * p * p - 513 / 25.0 * p + 268 / 25.0;
}
// The sine term pulls the curve below zero before it rises to 1: at 0.5 it is 0.125 - 0.5 =
// -0.375. The out and in-out rows of the table are built from this by mirroring and halving.
double BackIn(double f) { return f * f * f - f * std::sin(f * std::numbers::pi); }

// One row of the table: the enum value, the float function under test and the double formula it is
// measured against.
struct Curve {
    Type type;
    float (*eased)(float);
    std::function<double(double)> formula;
};

// Six and a half half-turns times pi: sin(K) equals sin(pi / 2) = 1, which is what lets the
// elastic in-curve end at exactly 1 when its power factor is 1.
const double K = 13 * std::numbers::pi / 2;

// The table is built on the first call and shared afterwards. A row's position must equal the
// number of its enum value, so a new curve belongs at its enum position and not simply at the end.
const std::vector<Curve>& Curves() {
    static const std::vector<Curve> curves = {
        {Type::Linear, Easing::Linear, [](double p) { return p; }},
        {Type::QuadraticEaseIn, Easing::QuadraticEaseIn, [](double p) { return p * p; }},
        {Type::QuadraticEaseOut, Easing::QuadraticEaseOut, [](double p) { return -(p * (p - 2)); }},
        {Type::QuadraticEaseInOut, Easing::QuadraticEaseInOut,
         [](double p) { return p < 0.5 ? 2 * p * p : -2 * p * p + 4 * p - 1; }},
        {Type::CubicEaseIn, Easing::CubicEaseIn, [](double p) { return p * p * p; }},
        {Type::CubicEaseOut, Easing::CubicEaseOut, [](double p) { return std::pow(p - 1, 3) + 1; }},
        {Type::CubicEaseInOut, Easing::CubicEaseInOut,
         [](double p) { return p < 0.5 ? 4 * p * p * p : 0.5 * std::pow(2 * p - 2, 3) + 1; }},
        {Type::QuarticEaseIn, Easing::QuarticEaseIn, [](double p) { return std::pow(p, 4); }},
        {Type::QuarticEaseOut, Easing::QuarticEaseOut, [](double p) { return std::pow(p - 1, 3) * (1 - p) + 1; }},
        {Type::QuarticEaseInOut, Easing::QuarticEaseInOut,
         [](double p) { return p < 0.5 ? 8 * std::pow(p, 4) : -8 * std::pow(p - 1, 4) + 1; }},
        {Type::QuinticEaseIn, Easing::QuinticEaseIn, [](double p) { return std::pow(p, 5); }},
        {Type::QuinticEaseOut, Easing::QuinticEaseOut, [](double p) { return std::pow(p - 1, 5) + 1; }},
        {Type::QuinticEaseInOut, Easing::QuinticEaseInOut,
         [](double p) { return p < 0.5 ? 16 * std::pow(p, 5) : 0.5 * std::pow(2 * p - 2, 5) + 1; }},
        {Type::SineEaseIn, Easing::SineEaseIn, [](double p) { return std::sin((p - 1) * std::numbers::pi / 2) + 1; }},
        {Type::SineEaseOut, Easing::SineEaseOut, [](double p) { return std::sin(p * std::numbers::pi / 2); }},
        {Type::SineEaseInOut, Easing::SineEaseInOut,
         [](double p) { return 0.5 * (1 - std::cos(p * std::numbers::pi)); }},
        {Type::CircularEaseIn, Easing::CircularEaseIn, [](double p) { return 1 - std::sqrt(1 - p * p); }},
        {Type::CircularEaseOut, Easing::CircularEaseOut, [](double p) { return std::sqrt((2 - p) * p); }},
        {Type::CircularEaseInOut, Easing::CircularEaseInOut,
         [](double p) {
             // Both halves give 0.5 in the middle: at p = 0.5 the first root is sqrt(1 - 1) = 0,
             // and so is the second, because 2 * p - 1 is 0.
             return p < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * p * p)) : 0.5 * (std::sqrt(-(2 * p - 3) * (2 * p - 1)) + 1);
         }},
        {Type::ExponentialEaseIn, Easing::ExponentialEaseIn,
         [](double p) { return p == 0 ? 0 : std::pow(2, 10 * (p - 1)); }},
        {Type::ExponentialEaseOut, Easing::ExponentialEaseOut,
         [](double p) { return p == 1 ? p : 1 - std::pow(2, -10 * p); }},
        {Type::ExponentialEaseInOut, Easing::ExponentialEaseInOut,
         [](double p) {
             // The ends are returned directly because the power never reaches them: at 0 the
             // formula would give 0.5 * 2^-10, about 0.0005, instead of 0.
             if (p == 0 || p == 1) return p;
             return p < 0.5 ? 0.5 * std::pow(2, 20 * p - 10) : -0.5 * std::pow(2, 10 - 20 * p) + 1;
         }},
        {Type::ElasticEaseIn, Easing::ElasticEaseIn,
         [](double p) { return std::sin(K * p) * std::pow(2, 10 * (p - 1)); }},
        {Type::ElasticEaseOut, Easing::ElasticEaseOut,
         [](double p) { return std::sin(-K * (p + 1)) * std::pow(2, -10 * p) + 1; }},
        {Type::ElasticEaseInOut, Easing::ElasticEaseInOut,
         [](double p) {
             if (p < 0.5) return 0.5 * std::sin(K * 2 * p) * std::pow(2, 10 * (2 * p - 1));
             // The second half is stretched back to 0..1 before the out-curve is applied, so p =
             // 0.75 reads that curve at q = 0.5. The + 2 inside the halving lifts the result into
             // the upper half.
             const double q = 2 * p - 1;
             return 0.5 * (std::sin(-K * (q + 1)) * std::pow(2, -10 * q) + 2);
         }},
        {Type::BackEaseIn, Easing::BackEaseIn, BackIn},
        {Type::BackEaseOut, Easing::BackEaseOut, [](double p) { return 1 - BackIn(1 - p); }},
        {Type::BackEaseInOut, Easing::BackEaseInOut,
         [](double p) { return p < 0.5 ? 0.5 * BackIn(2 * p) : 0.5 * (1 - BackIn(1 - (2 * p - 1))) + 0.5; }},
        {Type::BounceEaseIn, Easing::BounceEaseIn, [](double p) { return 1 - BounceOut(1 - p); }},
        {Type::BounceEaseOut, Easing::BounceEaseOut, BounceOut},
        {Type::BounceEaseInOut, Easing::BounceEaseInOut,
         [](double p) { return p < 0.5 ? 0.5 * (1 - BounceOut(1 - 2 * p)) : 0.5 * BounceOut(2 * p - 1) + 0.5; }},
    };
    return curves;
}

// The quarters, the back curves' overshoot turning points (in and out, and both halves of
// in-out), and the bounce arcs' meeting points and tops (and their mirror images for the in-curve).
const float Points[] = {0,          0.25f,     0.5f,      0.75f,     1,         0.5295728f, 0.4704272f, 0.2647864f,
                        0.7352136f, 4 / 11.0f, 6 / 11.0f, 8 / 11.0f, 9 / 11.0f, 0.9f,       0.95f,      7 / 11.0f,
                        3 / 11.0f,  2 / 11.0f, 0.1f,      0.05f,     0.05f / 2, 0.975f};

TEST(CoreKitEasing, EveryCurveFollowsItsClosedFormula) {
    // Catches a row left out at the end of the table, which the index check in the loop could not
    // notice.
    ASSERT_EQ(Curves().size(), 31u);
    for (size_t i = 0; i < Curves().size(); ++i) {
        const Curve& c = Curves()[i];
        EXPECT_EQ(static_cast<size_t>(c.type), i) << "the table lists the curves in enumeration order";
        for (float p : Points) {
            // The float point is widened rather than written anew as a double, so both sides see
            // the same p and the difference is only the error of the float evaluation.
            const double expected = c.formula(p);
            EXPECT_NEAR(c.eased(p), expected, 3e-6) << "curve " << i << " at " << p;
            // The dispatch and the engine's tween ease are the same formula.
            EXPECT_EQ(Easing::Interpolate(p, c.type), c.eased(p)) << "curve " << i << " at " << p;
            // The cast works only while both enums number their curves alike. The comparison is
            // exact, so even a difference in rounding between the two implementations fails.
            EXPECT_EQ(Engine::EaseValue(static_cast<Engine::Ease>(c.type), p), c.eased(p)) << "curve " << i;
        }
        EXPECT_NEAR(c.eased(0), 0, 1e-6) << "curve " << i;
        EXPECT_NEAR(c.eased(1), 1, 1e-6) << "curve " << i;
    }
}

TEST(CoreKitEasing, ExactValuesAndTheTestsAtTheEnds) {
    EXPECT_EQ(Easing::QuadraticEaseInOut(0.5f), 0.5f);
    // 0.5 lies in the second arc: 2.26875 - 4.95 + 3.4 = 0.71875.
    EXPECT_FLOAT_EQ(Easing::BounceEaseOut(0.5f), 0.71875f);
    EXPECT_FLOAT_EQ(Easing::BackEaseIn(0.5f), -0.375f);
    // The in-curve tests for exactly 0 only; the in-out curve's "about 0" is still practically exact there.
    EXPECT_EQ(Easing::ExponentialEaseIn(0), 0);
    // A progress this small is not 0, so the formula applies and gives 2^-10, about 0.001, rather
    // than 0.
    EXPECT_NEAR(Easing::ExponentialEaseIn(1e-30f), std::pow(2.0, -10), 1e-7);
    EXPECT_NEAR(Easing::ExponentialEaseInOut(1e-30f), 0.5 * std::pow(2.0, -10), 1e-7);
    // Near 1 "about" accepts a millionth: the progress itself comes back.
    EXPECT_EQ(Easing::ExponentialEaseOut(0.9999995f), 0.9999995f);
    EXPECT_EQ(Easing::ExponentialEaseInOut(0.9999995f), 0.9999995f);
    // 0.999 is too far from 1 to count as the end, so the result is the formula's 0.99902 and not
    // the progress.
    EXPECT_NEAR(Easing::ExponentialEaseOut(0.999f), 1 - std::pow(2.0, -9.99), 1e-6);
    // No curve clamps: the progress past the end keeps to the formula.
    EXPECT_FLOAT_EQ(Easing::QuadraticEaseIn(2), 4);
    EXPECT_FLOAT_EQ(Easing::Linear(-0.5f), -0.5f);
}

TEST(CoreKitEasing, InterpolateByTypeAndByProgress) {
    EXPECT_EQ(Easing::Interpolate(0.3f, static_cast<Type>(99)), 0.3f);
    EXPECT_EQ(Easing::Interpolate(0.3f, static_cast<Type>(-1)), 0.3f);
    EXPECT_EQ(Easing::Interpolate(0.3f, Type::Linear), 0.3f);

    struct Case {
        float progress, duration, deltaTime;
        bool reverse;
        Type type;
        float expectedProgress, expectedValue;
    };
    const Case cases[] = {
        {0.1f, 1, 0.25f, true, Type::Linear, 0, 0},    {0.5f, 2, 0.5f, false, Type::QuadraticEaseIn, 0.75f, 0.5625f},
        {0.5f, 0.5f, 1, false, Type::Linear, 1, 1},    {0.5f, 2, -0.5f, false, Type::Linear, 0.25f, 0.25f},
        {0.2f, 0, 1, false, Type::Linear, 1, 1},       // a zero duration jumps to the end
        {0.2f, 0, 0, false, Type::Linear, 0.2f, 0.2f}, // and no time over it stays put rather than becoming NaN
    };
    for (const Case& c : cases) {
        float progress = c.progress;
        const float value = Easing::Interpolate(progress, c.duration, c.deltaTime, c.reverse, c.type);
        EXPECT_FLOAT_EQ(progress, c.expectedProgress) << c.progress << " + " << c.deltaTime << " / " << c.duration;
        EXPECT_FLOAT_EQ(value, c.expectedValue) << c.progress << " + " << c.deltaTime << " / " << c.duration;
    }
}

// ---------------------------------------------------------------- the easer

TEST(CoreKitEaser, RunsOverItsDurationAndStaysAtTheEnd) {
    Easer easer;
    easer.SetDuration(2);
    const float values[] = {0.25f, 0.5f, 0.75f};
    for (float v : values) {
        // Update returns true while the end is not reached. Half a second of a two second duration
        // adds 0.25, and a new Easer is linear, so value and time agree.
        EXPECT_TRUE(easer.Update(0.5f));
        EXPECT_FLOAT_EQ(easer.InterpolatedValue(), v);
        EXPECT_FLOAT_EQ(easer.Time(), v);
    }
    // The fourth step reaches 1 and already reports false; another step changes nothing.
    EXPECT_FALSE(easer.Update(0.5f));
    EXPECT_EQ(easer.InterpolatedValue(), 1);
    EXPECT_FALSE(easer.Update(0.5f));
    EXPECT_EQ(easer.Time(), 1);

    // Reset starts over at the same speed; a negative step runs back.
    easer.Reset();
    EXPECT_EQ(easer.InterpolatedValue(), 0);
    EXPECT_TRUE(easer.Update(0.5f));
    EXPECT_FLOAT_EQ(easer.Time(), 0.25f);
    // 0.25 - 1 / 2 would be -0.25 and is held at 0. The result is still true, since only the far
    // end counts as finished.
    EXPECT_TRUE(easer.Update(-1));
    EXPECT_EQ(easer.Time(), 0);

    easer.SetEaseType(Type::QuadraticEaseIn);
    // From time 0 this step reaches 0.5, which the quadratic curve turns into 0.25; Time itself
    // stays linear.
    easer.Update(1);
    EXPECT_FLOAT_EQ(easer.InterpolatedValue(), 0.25f);
}

TEST(CoreKitEaser, ZeroDurationFinishesOnTheFirstRealStep) {
    Easer easer;
    easer.SetDuration(0);
    EXPECT_TRUE(easer.Update(0)); // a paused frame: no step, and no NaN
    EXPECT_EQ(easer.Time(), 0);
    EXPECT_FALSE(easer.Update(0.01f));
    EXPECT_EQ(easer.InterpolatedValue(), 1);
}

// A component carrying an authored easer, updated by the frame with game time.
struct Fader : Engine::Component {
    Easer easer;
    int frames = 0;
    void Reflect(Engine::Fields& f) override { f("easer", easer); }
    void OnFrame() override {
        // The frame that reaches the end returns false and is not counted, so frames is one less
        // than the number of steps needed.
        if (easer.Update(Engine::Time::deltaTime())) ++frames;
    }
};

TEST(CoreKitEaser, DrivenByGameTimeWithItsAuthoredFieldsCopied) {
    WOODLINE_COMPONENT(Fader);
    Engine::World world;
    auto& original = world.CreateObject("template");
    original.SetActive(false);
    Fader& authored = original.AddComponent<Fader>();
    authored.easer.SetDuration(0.5f);
    authored.easer.SetEaseType(Type::CubicEaseIn);

    Fader& copy = *world.Instantiate(original).GetComponent<Fader>();
    copy.sceneObject().SetActive(true);
    EXPECT_EQ(copy.easer.Duration(), 0.5f);
    EXPECT_EQ(copy.easer.EaseType(), Type::CubicEaseIn);

    // At half speed half a second of duration takes a whole second of frames.
    Engine::Time::SetTimeScale(0.5f);
    for (int i = 0; i < 90; ++i)
        world.RunFrame(1.0 / 60);
    EXPECT_EQ(copy.easer.Time(), 1);
    EXPECT_NEAR(copy.frames, 59, 1);
    EXPECT_EQ(copy.easer.InterpolatedValue(), 1);
}

} // namespace
