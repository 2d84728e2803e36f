// The console output of Google Benchmark plus one ratio line per candidate and
// baseline pair measured in the same run, and the same ratios as one JSON line.
// Every benchmark program's main is RunWithRatios. Depends on Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

struct RatioSpec {
    std::string name;
    // Benchmark names as printed (e.g. "BM_Frame/real_time"), or just the
    // function name when only one instance of it runs.
    std::string candidate;
    std::string baseline;
    std::optional<double> goal; // the ratio is meant to stay at or under this
};

// Real time of one benchmark: per item when it set items processed, else per iteration.
struct Measure {
    double nanoseconds = 0;
    bool perItem = false;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override;

    // With repetitions, the median; nullopt when the name did not run or is ambiguous.
    std::optional<Measure> Find(const std::string& name) const;
    bool Empty() const { return results_.empty(); }

    // One line per pair, then {"ratios":[...]}. Returns how many pairs missed their goal.
    int PrintRatios(const std::vector<RatioSpec>& specs, std::ostream& out) const;

private:
    struct Result {
        std::string function;
        bool perItem = false;
        std::vector<double> samples;  // one per repetition
        std::optional<double> median; // the library's own, when it reports aggregates
    };
    std::map<std::string, Result> results_; // by full name without aggregate suffix
};

// Initialize, run the benchmarks the flags select, print the ratios. Returns the exit code.
int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& specs);

} // namespace Bench
