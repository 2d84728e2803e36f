#include "bench/common/RatioReporter.h"

#include "bench/common/FigureLog.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

std::optional<Measure> RatioReporter::FindSum(const std::string& names) const {
    constexpr std::string_view plus = " + ";
    Measure sum;
    bool perItem = true;
    size_t from = 0;
    for (;;) {
        const size_t at = names.find(plus, from);
        auto m = Find(names.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (!m) return std::nullopt;
        sum.nanoseconds += m->nanoseconds;
        perItem = perItem && m->perItem;
        if (at == std::string::npos) break;
        from = at + plus.size();
    }
    sum.perItem = perItem;
    return sum;
}

std::vector<Figure> RatioReporter::Figures(const std::string& program, const std::vector<RatioSpec>& ratios) const {
    // An empty name is one nanosecond: scale / baseline is a rate, scale * candidate a time.
    auto measure = [&](const std::string& names) -> std::optional<Measure> {
        if (names.empty()) return Measure{1, false};
        return FindSum(names);
    };
    std::vector<Figure> figures;
    for (const RatioSpec& s : ratios) {
        Figure f;
        f.program = program;
        f.name = s.name;
        f.unit = s.unit;
        f.goal = s.goal;
        f.bound = s.bound;
        auto c = measure(s.candidate);
        auto b = measure(s.baseline);
        if (c && b) f.value = s.scale * c->nanoseconds / b->nanoseconds;
        figures.push_back(std::move(f));
    }
    for (size_t i = 0; i < ratios.size(); ++i) {
        const std::string& floor = ratios[i].floor;
        if (floor.empty()) continue;
        Figure& f = figures[i];
        f.floorName = floor;
        auto other = std::find_if(figures.begin(), figures.end(), [&](const Figure& o) { return o.name == floor; });
        if (other != figures.end()) {
            f.floor = other->value;
            f.floorUnit = other->unit;
        } else if (auto m = FindSum(floor)) {
            const double ns = m->nanoseconds;
            const double scale = ns >= 1e6 ? 1e6 : ns >= 1e3 ? 1e3 : 1;
            f.floor = ns / scale;
            f.floorUnit = std::string(scale == 1e6 ? "ms" : scale == 1e3 ? "us" : "ns") + (m->perItem ? "/item" : "");
        }
    }
    return figures;
}

std::vector<Figure> RatioReporter::PrintRatios(const std::string& program, const std::vector<RatioSpec>& ratios,
                                               std::ostream& out) const {
    std::vector<Figure> figures = Figures(program, ratios);
    std::string json = "{\"ratios\":[";
    for (size_t i = 0; i < ratios.size(); ++i) {
        const RatioSpec& s = ratios[i];
        const Figure& f = figures[i];
        // Measures of named benchmarks only; a zero time stands for none.
        const Measure c = s.candidate.empty() ? Measure{} : FindSum(s.candidate).value_or(Measure{});
        const Measure b = s.baseline.empty() ? Measure{} : FindSum(s.baseline).value_or(Measure{});
        const bool hasC = c.nanoseconds > 0, hasB = b.nanoseconds > 0;
        std::string entry = "{\"name\":" + FigureLog::Quote(s.name) +
                            ",\"candidate\":" + FigureLog::Quote(s.candidate) +
                            ",\"baseline\":" + FigureLog::Quote(s.baseline);
        std::string goal = s.goal ? Number(*s.goal) : "null";
        const std::string bound = s.bound == Bound::AtMost ? "\"<=\"" : "\">=\"";
        if (!f.value) {
            // A pair the filter left out entirely stays quiet; half a pair is worth a line.
            if (hasC || hasB)
                out << "ratio " << s.name << ": not measured (" << (hasC ? s.baseline : s.candidate)
                    << " did not run)\n";
            entry += ",\"candidate_ns\":null,\"baseline_ns\":null,\"ratio\":null,\"goal\":" + goal +
                     ",\"bound\":" + bound + ",\"met\":null}";
        } else {
            const auto met = f.Met();
            out << "ratio " << FigureLog::Line(f);
            if (hasC && hasB) out << "  [" << Duration(c) << " / " << Duration(b) << "]";
            out << "\n";
            auto ns = [](const Measure& m) { return m.nanoseconds > 0 ? Number(m.nanoseconds) : std::string("null"); };
            entry += ",\"candidate_ns\":" + ns(c) + ",\"baseline_ns\":" + ns(b) +
                     ",\"per_item\":" + (hasC && hasB && c.perItem && b.perItem ? "true" : "false") +
                     ",\"ratio\":" + Number(*f.value) + ",\"goal\":" + goal + ",\"bound\":" + bound +
                     ",\"met\":" + (met ? (*met ? "true" : "false") : "null") + "}";
        }
        json += entry;
        if (i + 1 < ratios.size()) json += ",";
    }
    out << json << "]}\n";
    out.flush();
    return figures;
}

int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& ratios) {
    const auto options = ConsoleOptions(argc, argv);
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "benchmark";
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(options);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Listing or a filter that matched nothing: no ratio to speak of.
    int code = 0;
    if (!reporter.Empty()) {
        std::cout << "\n";
        if (!FigureLog::Append(reporter.PrintRatios(program, ratios, std::cout))) code = 1;
    }
    benchmark::Shutdown();
    return code;
}

} // namespace Bench
