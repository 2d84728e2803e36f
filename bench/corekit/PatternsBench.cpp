// Sending a message to its listeners against calling the same callables from a plain vector of
// std::function in a loop: the price of the listener chain's snapshot and of Callback.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "corekit/patterns/Message.h"

namespace {

constexpr int ListenerCount = 10;

// Each listener adds into its own sink, so no call can be folded into another.
struct Sink {
    long total = 0;
    void Add(int v) { total += v; }
};

std::array<Sink, ListenerCount> sinks;

void BM_MessageSend(benchmark::State& state) {
    Message<int> message;
    for (Sink& s : sinks)
        message.AddListener([sink = &s](int v) { sink->total += v; });
    int arg = 0;
    for (auto _ : state) {
        message.Send(++arg);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sinks);
}
BENCHMARK(BM_MessageSend);

void BM_FunctionLoop(benchmark::State& state) {
    std::vector<std::function<void(int)>> functions;
    for (Sink& s : sinks)
        functions.emplace_back([sink = &s](int v) { sink->total += v; });
    int arg = 0;
    for (auto _ : state) {
        ++arg;
        for (const auto& f : functions)
            f(arg);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sinks);
}
BENCHMARK(BM_FunctionLoop);

// The same with listeners added as member functions on their targets.
void BM_MessageSendMembers(benchmark::State& state) {
    Message<int> message;
    for (Sink& s : sinks)
        message.AddListener({s, &Sink::Add});
    int arg = 0;
    for (auto _ : state) {
        message.Send(++arg);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sinks);
}
BENCHMARK(BM_MessageSendMembers);

void BM_FunctionLoopMembers(benchmark::State& state) {
    std::vector<std::function<void(int)>> functions;
    for (Sink& s : sinks)
        functions.emplace_back(std::bind_front(&Sink::Add, &s));
    int arg = 0;
    for (auto _ : state) {
        ++arg;
        for (const auto& f : functions)
            f(arg);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sinks);
}
BENCHMARK(BM_FunctionLoopMembers);

} // namespace

int main(int argc, char** argv) {
    return Bench::RunWithRatios(
        argc, argv,
        {{"message send, 10 listeners", "BM_MessageSend", "BM_FunctionLoop", 1.5},
         {"message send, 10 member listeners", "BM_MessageSendMembers", "BM_FunctionLoopMembers", 1.5}});
}
