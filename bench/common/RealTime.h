// The wall clock as a benchmark: one millisecond per item, the baseline of a speed-up over real time
// (a benchmark whose items are game milliseconds is compared against it). Register it with
// UseManualTime: each iteration reports exactly one millisecond, since a waiting loop on a busy
// machine overshoots its deadline whenever it is preempted and made the baseline read long.
// Depends on the benchmark library only.
#pragma once

#include <benchmark/benchmark.h>

namespace Bench {

inline void RealTime(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(1e-3);
    state.SetItemsProcessed(state.iterations());
}

} // namespace Bench
