// The wall clock as a benchmark: one millisecond of waiting per item, the baseline of a speed-up over
// real time (a benchmark whose items are game milliseconds is compared against it). Depends on the
// benchmark library only.
#pragma once

#include <chrono>

#include <benchmark/benchmark.h>

namespace Bench {

inline void RealTime(benchmark::State& state) {
    for (auto _ : state) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1);
        while (std::chrono::steady_clock::now() < until) {
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace Bench
