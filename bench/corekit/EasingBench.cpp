// Every easing curve of CoreKit's Easing against the same closed formula written inline
// here, over the same progress values, and the choice by EaseType against a hand-written
// switch over the inline formulas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "corekit/math/Easing.h"

using CoreKit::Easing;

namespace {

constexpr int Count = 1024;

// Progress values across 0..1, both ends included, so every branch of every curve runs; in a
// fixed shuffled order, as many easers at different points would ask, so neither side gains from
// a branch layout that happens to suit a sorted sweep.
const std::vector<float>& Inputs() {
    // Built once, on the first call, and shared by every run after that, so candidate and baseline
    // read the same values in the same order.
    static const std::vector<float> in = [] {
        std::vector<float> v(Count);
        // Dividing by Count - 1 makes the last value 1023 / 1023, exactly 1; dividing by Count
        // would stop at 0.999 and leave the end branches of the exponential curves unvisited.
        for (int i = 0; i < Count; ++i)
            v[static_cast<size_t>(i)] = static_cast<float>(i) / (Count - 1);
        // The constant seed repeats the order from one run of the program to the next, so timings
        // stay comparable.
        std::shuffle(v.begin(), v.end(), std::mt19937(12));
        return v;
    }();
    return in;
}

// ---------------------------------------------------------------- the formulas, inline

namespace Inline {
constexpr float Pi = 3.1415927f, HalfPi = 1.5707964f, K = 20.420353f;
// Equality within a millionth of the larger magnitude. The tiny floor matters when both are 0: the
// relative tolerance is then 0 too, and the strict comparison would call 0 different from 0.
bool About(float a, float b) {
    return std::abs(b - a) < std::fmax(0.000001f * std::fmax(std::abs(a), std::abs(b)), 1.121039e-44f);
}
// Dips below zero before it rises: at 0.5 it is 0.125 - 0.5 = -0.375. The three Back curves may
// therefore leave the range 0..1.
float Back(float f) { return f * f * f - f * std::sin(f * Pi); }
// Four parabolas that meet at height 1: at 4/11 the first gives 121 * 16/121 / 16 = 1, and the
// second starts from 1 as well. Each test relies on the ones before it having failed, so their
// order matters.
float Bounce(float p) {
    if (p < 4 / 11.0f) return 121 * p * p * 0.0625f;
    if (p < 8 / 11.0f) return 9.075f * p * p - 9.9f * p + 3.4f;
    if (p < 0.9f) return 12.066482f * p * p - 19.635458f * p + 8.898061f;
    return 10.8f * p * p - 20.52f * p + 10.72f;
}

// With no arithmetic to do, this pair measures little more than the loop, the load, the store and
// any call left in it.
float Linear(float p) { return p; }
float QuadraticEaseIn(float p) { return p * p; }
float QuadraticEaseOut(float p) { return -(p * (p - 2)); }
// Both halves give 0.5 at p = 0.5 (2 * 0.25, and -0.5 + 2 - 1), so the curve has no jump where the
// branch changes.
float QuadraticEaseInOut(float p) { return p < 0.5f ? 2 * p * p : (-2 * p * p) + (4 * p) - 1; }
float CubicEaseIn(float p) { return p * p * p; }
float CubicEaseOut(float p) { return (p - 1) * (p - 1) * (p - 1) + 1; }
float CubicEaseInOut(float p) { return p < 0.5f ? 4 * p * p * p : 0.5f * (2 * p - 2) * (2 * p - 2) * (2 * p - 2) + 1; }
float QuarticEaseIn(float p) { return p * p * p * p; }
// The last factor is turned round to 1 - p because a fourth power is never negative: at p = 0 this
// gives -1 + 1 = 0, where (p - 1) four times would give 2.
float QuarticEaseOut(float p) { return (p - 1) * (p - 1) * (p - 1) * (1 - p) + 1; }
float QuarticEaseInOut(float p) {
    return p < 0.5f ? 8 * p * p * p * p : -8 * (p - 1) * (p - 1) * (p - 1) * (p - 1) + 1;
}
float QuinticEaseIn(float p) { return p * p * p * p * p; }
float QuinticEaseOut(float p) { return (p - 1) * (p - 1) * (p - 1) * (p - 1) * (p - 1) + 1; }
float QuinticEaseInOut(float p) {
    // Runs from -1 to 0 over the second half: p = 0.75 gives f = -0.5 and a result of 1 - 0.015625
    // = 0.984375.
    const float f = 2 * p - 2;
    return p < 0.5f ? 16 * p * p * p * p * p : 0.5f * f * f * f * f * f + 1;
}
float SineEaseIn(float p) { return std::sin((p - 1) * HalfPi) + 1; }
float SineEaseOut(float p) { return std::sin(p * HalfPi); }
// Half a cosine wave already eases at both ends, so this in-out curve needs no branch.
float SineEaseInOut(float p) { return 0.5f * (1 - std::cos(p * Pi)); }
// Needs p between -1 and 1; beyond that the root of a negative number gives NaN.
float CircularEaseIn(float p) { return 1 - std::sqrt(1 - p * p); }
float CircularEaseOut(float p) { return std::sqrt((2 - p) * p); }
float CircularEaseInOut(float p) {
    return p < 0.5f ? 0.5f * (1 - std::sqrt(1 - 4 * (p * p))) : 0.5f * (std::sqrt(-(2 * p - 3) * (2 * p - 1)) + 1);
}
// At 0 the power alone would give 2^-10, about 0.001, so the start is returned as it is. An exact
// comparison is enough for the input that is exactly 0.
float ExponentialEaseIn(float p) { return p == 0 ? p : std::exp2(10 * (p - 1)); }
// The same gap at the other end: the formula reaches only 1 - 2^-10 = 0.999 at p = 1.
float ExponentialEaseOut(float p) { return About(p, 1) ? p : 1 - std::exp2(-10 * p); }
float ExponentialEaseInOut(float p) {
    // Both ends need the exception here, as the halves would give about 0.0005 at 0 and 0.9995 at
    // 1.
    if (About(p, 0) || About(p, 1)) return p;
    return p < 0.5f ? 0.5f * std::exp2(20 * p - 10) : -0.5f * std::exp2(-20 * p + 10) + 1;
}
// The sine swings while the power grows from 2^-10 to 1; at p = 1 the sine of K is 1 to float
// precision, so the curve ends at 1.
float ElasticEaseIn(float p) { return std::sin(K * p) * std::exp2(10 * (p - 1)); }
float ElasticEaseOut(float p) { return std::sin(-K * (p + 1)) * std::exp2(-10 * p) + 1; }
float ElasticEaseInOut(float p) {
    if (p < 0.5f) return 0.5f * std::sin(K * (2 * p)) * std::exp2(10 * (2 * p - 1));
    return 0.5f * (std::sin(-K * (2 * p)) * std::exp2(-10 * (2 * p - 1)) + 2);
}
float BackEaseIn(float p) { return Back(p); }
float BackEaseOut(float p) { return 1 - Back(1 - p); }
// The first half squeezes Back into half the time and height, so p = 0.25 gives 0.5 * -0.375 =
// -0.1875; the second mirrors it and overshoots 1.
float BackEaseInOut(float p) { return p < 0.5f ? 0.5f * Back(2 * p) : 0.5f * (1 - Back(1 - (2 * p - 1))) + 0.5f; }
float BounceEaseIn(float p) { return 1 - Bounce(1 - p); }
float BounceEaseOut(float p) { return Bounce(p); }
// Either half reuses Bounce at double speed: p = 0.25 asks for Bounce(0.5) = 0.71875 and returns
// 0.5 * 0.28125 = 0.140625.
float BounceEaseInOut(float p) { return p < 0.5f ? 0.5f * (1 - Bounce(1 - 2 * p)) : 0.5f * Bounce(2 * p - 1) + 0.5f; }
} // namespace Inline

// ---------------------------------------------------------------- the runs

template <float (*Curve)(float)> void Run(benchmark::State& state) {
    // Fetched before the timed loop, so filling and shuffling the values on first use is not
    // measured.
    const std::vector<float>& in = Inputs();
    std::vector<float> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = Curve(in[i]);
        benchmark::ClobberMemory();
    }
    // Makes the buffer count as used, so the curve's results are not work without a reader.
    benchmark::DoNotOptimize(out.data());
    // One item is one evaluation, which turns the reported time into a cost per curve value
    // instead of per pass of 1024.
    state.SetItemsProcessed(state.iterations() * Count);
}

// One row of the table below. Both functions are instances of Run, so the sides differ only in the
// curve passed as template argument.
struct Pair {
    const char* name;
    void (*candidate)(benchmark::State&);
    void (*baseline)(benchmark::State&);
};

// clang-format off
#define WOODLINE_CURVE(Name) Pair{#Name, &Run<&Easing::Name>, &Run<&Inline::Name>}
// clang-format on
constexpr Pair Pairs[] = {
    WOODLINE_CURVE(Linear),
    WOODLINE_CURVE(QuadraticEaseIn),
    WOODLINE_CURVE(QuadraticEaseOut),
    WOODLINE_CURVE(QuadraticEaseInOut),
    WOODLINE_CURVE(CubicEaseIn),
    WOODLINE_CURVE(CubicEaseOut),
    WOODLINE_CURVE(CubicEaseInOut),
    WOODLINE_CURVE(QuarticEaseIn),
    WOODLINE_CURVE(QuarticEaseOut),
    WOODLINE_CURVE(QuarticEaseInOut),
    WOODLINE_CURVE(QuinticEaseIn),
    WOODLINE_CURVE(QuinticEaseOut),
    WOODLINE_CURVE(QuinticEaseInOut),
    WOODLINE_CURVE(SineEaseIn),
    WOODLINE_CURVE(SineEaseOut),
    WOODLINE_CURVE(SineEaseInOut),
    WOODLINE_CURVE(CircularEaseIn),
    WOODLINE_CURVE(CircularEaseOut),
    WOODLINE_CURVE(CircularEaseInOut),
    WOODLINE_CURVE(ExponentialEaseIn),
    WOODLINE_CURVE(ExponentialEaseOut),
    WOODLINE_CURVE(ExponentialEaseInOut),
    WOODLINE_CURVE(ElasticEaseIn),
    WOODLINE_CURVE(ElasticEaseOut),
    WOODLINE_CURVE(ElasticEaseInOut),
    WOODLINE_CURVE(BackEaseIn),
    WOODLINE_CURVE(BackEaseOut),
    WOODLINE_CURVE(BackEaseInOut),
    WOODLINE_CURVE(BounceEaseIn),
    WOODLINE_CURVE(BounceEaseOut),
    WOODLINE_CURVE(BounceEaseInOut),
};
#undef WOODLINE_CURVE
// Both by-type benchmarks count their curve numbers up to this, so a row added to the table widens
// both loops.
constexpr int CurveCount = static_cast<int>(std::size(Pairs));

// Every curve in turn by its EaseType, as an easer evaluates its curve.
void BM_InterpolateByType(benchmark::State& state) {
    const std::vector<float>& in = Inputs();
    std::vector<float> out(in.size());
    for (auto _ : state) {
        // The type stays fixed for 1024 values before it changes, so a branch on it is easy to
        // predict on either side.
        for (int t = 0; t < CurveCount; ++t) {
            // The comparison is like for like only while the enum's numbers name the same curves
            // as the cases of InlineByType.
            const auto type = static_cast<Easing::EaseType>(t);
            for (size_t i = 0; i < in.size(); ++i)
                out[i] = Easing::Interpolate(in[i], type);
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(out.data());
    // 1024 values times 31 curves is 31744 items per iteration, so the figure is an average over
    // cheap and costly curves.
    state.SetItemsProcessed(state.iterations() * Count * CurveCount);
}

// The same choice made by hand: a switch over the inline formulas, as a caller holding a curve's
// number would write it without the library.
float InlineByType(float p, int type) {
    // clang-format off
    switch (type) {
    // Numbers follow the rows of the table, and one outside 0..30 falls through to the plain
    // progress value.
    case 0: return Inline::Linear(p);
    // From here the numbers go in threes, in, out and in-out: the family at index 7, Elastic,
    // starts at 1 + 3 * 7 = 22.
    case 1: return Inline::QuadraticEaseIn(p);
    case 2: return Inline::QuadraticEaseOut(p);
    case 3: return Inline::QuadraticEaseInOut(p);
    case 4: return Inline::CubicEaseIn(p);
    case 5: return Inline::CubicEaseOut(p);
    case 6: return Inline::CubicEaseInOut(p);
    case 7: return Inline::QuarticEaseIn(p);
    case 8: return Inline::QuarticEaseOut(p);
    case 9: return Inline::QuarticEaseInOut(p);
    case 10: return Inline::QuinticEaseIn(p);
    case 11: return Inline::QuinticEaseOut(p);
    case 12: return Inline::QuinticEaseInOut(p);
    case 13: return Inline::SineEaseIn(p);
    case 14: return Inline::SineEaseOut(p);
    case 15: return Inline::SineEaseInOut(p);
    case 16: return Inline::CircularEaseIn(p);
    case 17: return Inline::CircularEaseOut(p);
    case 18: return Inline::CircularEaseInOut(p);
    case 19: return Inline::ExponentialEaseIn(p);
    case 20: return Inline::ExponentialEaseOut(p);
    case 21: return Inline::ExponentialEaseInOut(p);
    case 22: return Inline::ElasticEaseIn(p);
    case 23: return Inline::ElasticEaseOut(p);
    case 24: return Inline::ElasticEaseInOut(p);
    case 25: return Inline::BackEaseIn(p);
    case 26: return Inline::BackEaseOut(p);
    case 27: return Inline::BackEaseInOut(p);
    case 28: return Inline::BounceEaseIn(p);
    case 29: return Inline::BounceEaseOut(p);
    case 30: return Inline::BounceEaseInOut(p);
    }
    // clang-format on
    return p;
}
// Catches a curve added to the table without a case here, but not two cases in the wrong order.
static_assert(CurveCount == 31, "one case per curve");

// Keeps the loops, buffer and item count of BM_InterpolateByType, so the choice and evaluation of
// the curve are what differs.
void BM_InlineSwitch(benchmark::State& state) {
    const std::vector<float>& in = Inputs();
    std::vector<float> out(in.size());
    for (auto _ : state) {
        for (int t = 0; t < CurveCount; ++t) {
            for (size_t i = 0; i < in.size(); ++i)
                out[i] = InlineByType(in[i], t);
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(out.data());
    state.SetItemsProcessed(state.iterations() * Count * CurveCount);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Bench::RatioSpec> ratios;
    for (const Pair& p : Pairs) {
        // The same strings register the benchmarks and name the pair, since results are looked up
        // by name: "BM_Easing/Linear" against "BM_Inline/Linear".
        const std::string candidate = std::string("BM_Easing/") + p.name, baseline = std::string("BM_Inline/") + p.name;
        benchmark::RegisterBenchmark(candidate.c_str(), p.candidate);
        benchmark::RegisterBenchmark(baseline.c_str(), p.baseline);
        // Meets its goal while the library's curve takes at most 1.2 times the inline formula's
        // time.
        ratios.push_back({p.name, candidate, baseline, 1.2});
    }
    benchmark::RegisterBenchmark("BM_InterpolateByType", BM_InterpolateByType);
    benchmark::RegisterBenchmark("BM_InlineSwitch", BM_InlineSwitch);
    ratios.push_back({"Interpolate by EaseType", "BM_InterpolateByType", "BM_InlineSwitch", 1.2});
    // Comes after all registrations, because this call runs the benchmarks; its result becomes the
    // exit code.
    return Bench::RunWithRatios(argc, argv, ratios);
}
