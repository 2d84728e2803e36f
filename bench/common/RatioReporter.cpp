/*
 * Runs Google Benchmark with a console reporter that also remembers times, then prints how
 * candidates compare with their baselines. Usable runs are reduced to nanoseconds per iteration or
 * per item and stored under their full name. After the benchmarks, the specs are looked up by name
 * and written as readable lines, followed by one line of JSON. Colour is read from the arguments
 * first, because the library's initialisation removes the flags it knows.
 */
#include "bench/common/RatioReporter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>

namespace Bench {
namespace {

// Adjusted times are per iteration in the run's own unit, so dividing by units per second gives
// seconds. At 5 us per iteration and 2e8 items per second on the same clock, an iteration holds
// 1000 items and the result is 5 ns per item.
std::optional<Measure> MeasureOf(const benchmark::BenchmarkReporter::Run& run) {
    const double unitsPerSecond = benchmark::GetTimeUnitMultiplier(run.time_unit);
    const double realSeconds = run.GetAdjustedRealTime() / unitsPerSecond;
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!(realSeconds > 0)) return std::nullopt;
    auto items = run.counters.find("items_per_second");
    if (items == run.counters.end() || !(items->second.value > 0)) return Measure{realSeconds * 1e9, false};
    // The library divides items by CPU time unless the benchmark asked for real or manual time.
    const double basisSeconds =
        (run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime()) / unitsPerSecond;
    // Multiplying by the clock the rate was divided by recovers the item count; the time reported
    // below is real time in either case.
    const double itemsPerIteration = items->second.value * basisSeconds;
    if (!(itemsPerIteration > 0)) return std::nullopt;
    return Measure{realSeconds * 1e9 / itemsPerIteration, true};
}

// Sorts its own copy. The vector must not be empty, or the even case would index before its start;
// {4, 1, 3, 2} gives 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Picks the unit by size: 2500 ns prints as 2.5 us, 3000000 ns as 3 ms.
std::string Duration(const Measure& m) {
    const char* unit = "ns";
    double v = m.nanoseconds;
    if (v >= 1e6) {
        v /= 1e6;
        unit = "ms";
    } else if (v >= 1e3) {
        v /= 1e3;
        unit = "us";
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3g %s%s", v, unit, m.perItem ? "/item" : "");
    return buf;
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

std::string JsonString(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Colour only on a terminal, and never when the flag turns it off.
benchmark::ConsoleReporter::OutputOptions ConsoleOptions(int argc, char** argv) {
    bool color = isatty(fileno(stdout));
    for (int i = 1; i < argc; ++i) {
        constexpr std::string_view flag = "--benchmark_color=";
        std::string_view arg = argv[i];
        if (arg.substr(0, flag.size()) != flag) continue;
        std::string_view v = arg.substr(flag.size());
        // An explicit yes or no overrides the terminal test, while auto leaves it in force.
        color = v == "true" || v == "yes" || v == "1" || (v == "auto" && color);
    }
    return color ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
}

} // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        if (aggregate && run.aggregate_name != "median") continue;
        auto m = MeasureOf(run);
        if (!m) continue;
        // Repetitions share a full name, so their samples and their median gather in one entry.
        Result& r = results_[run.run_name.str()];
        r.function = run.run_name.function_name;
        r.perItem = m->perItem;
        if (aggregate) {
            r.median = m->nanoseconds;
        } else {
            r.samples.push_back(m->nanoseconds);
        }
    }
}

// An exact full name wins. Otherwise the function name must fit a single entry: with F/8 and F/64
// recorded, F alone finds nothing.
std::optional<Measure> RatioReporter::Find(const std::string& name) const {
    const Result* found = nullptr;
    if (auto it = results_.find(name); it != results_.end()) {
        found = &it->second;
    } else {
        for (auto& [full, r] : results_) {
            if (r.function != name) continue;
            if (found) return std::nullopt; // several instances: the caller must say which
            found = &r;
        }
    }
    if (!found) return std::nullopt;
    // The library's own median is preferred to one worked out from the samples.
    if (found->median) return Measure{*found->median, found->perItem};
    if (found->samples.empty()) return std::nullopt;
    return Measure{Median(found->samples), found->perItem};
}

// Returns the number of missed goals; pairs without two measurements are not counted.
int RatioReporter::PrintRatios(const std::vector<RatioSpec>& specs, std::ostream& out) const {
    int missed = 0;
    std::string json = "{\"ratios\":[";
    for (size_t i = 0; i < specs.size(); ++i) {
        const RatioSpec& s = specs[i];
        auto c = Find(s.candidate);
        auto b = Find(s.baseline);
        std::string entry = "{\"name\":" + JsonString(s.name) + ",\"candidate\":" + JsonString(s.candidate) +
                            ",\"baseline\":" + JsonString(s.baseline);
        std::string goal = s.goal ? Number(*s.goal) : "null";
        if (!c || !b) {
            // A pair the filter left out entirely stays quiet; half a pair is worth a line.
            if (c || b)
                out << "ratio " << s.name << ": not measured (" << (c ? s.baseline : s.candidate) << " did not run)\n";
            entry += ",\"candidate_ns\":null,\"baseline_ns\":null,\"ratio\":null,\"goal\":" + goal + ",\"met\":null}";
        } else {
            const double ratio = c->nanoseconds / b->nanoseconds;
            // The unrounded ratio is tested, so 1.004 against a goal of 1 prints as 1.00x and
            // still misses. A pair without a goal never counts as missed, and its JSON "met" is
            // null.
            const bool met = !s.goal || ratio <= *s.goal;
            if (!met) ++missed;
            char r[32];
            std::snprintf(r, sizeof r, "%.2f", ratio);
            out << "ratio " << s.name << ": " << Duration(*c) << " / " << Duration(*b) << " = " << r << "x";
            if (s.goal) out << " (goal <= " << Number(*s.goal) << ")" << (met ? "" : " MISSED");
            out << "\n";
            entry += ",\"candidate_ns\":" + Number(c->nanoseconds) + ",\"baseline_ns\":" + Number(b->nanoseconds) +
                     ",\"per_item\":" + (c->perItem && b->perItem ? "true" : "false") + ",\"ratio\":" + Number(ratio) +
                     ",\"goal\":" + goal + ",\"met\":" + (s.goal ? (met ? "true" : "false") : "null") + "}";
        }
        json += entry;
        if (i + 1 < specs.size()) json += ",";
    }
    out << json << "]}\n";
    out.flush();
    return missed;
}

// Returns 1 for arguments the library does not know, otherwise 0; missed goals show in the output,
// not in the exit code.
int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& specs) {
    const auto options = ConsoleOptions(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Listing or a filter that matched nothing: no ratio to speak of.
    if (!reporter.Empty()) {
        std::cout << "\n";
        reporter.PrintRatios(specs, std::cout);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
