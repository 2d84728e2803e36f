// The console output of Google Benchmark plus one ratio line per candidate and
// baseline pair measured in the same run, the same ratios as one JSON line, and each
// as a Figure in the run's FigureLog. Depends on Google Benchmark and FigureLog.
#pragma once

#include "bench/common/Figure.h"

#include <benchmark/benchmark.h>

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// The figure is scale * candidate / baseline.
struct RatioSpec {
    std::string name;
    // Benchmark names as printed (e.g. "BM_Frame/real_time"), or just the function name when
    // only one instance of it runs; "A + B" is the sum of two, and empty stands for one
    // nanosecond, which makes the figure a time or a rate rather than a ratio.
    std::string candidate;
    std::string baseline;
    std::optional<double> goal; // the figure is meant to stay on `bound`'s side of this
    Bound bound = Bound::AtMost;
    // Shown beside the figure: the least the design allows. Another figure's name in the same
    // list (its value), else a benchmark's name (its time); empty for none.
    std::string floor = {};
    double scale = 1;
    std::string unit = "x";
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
    // Find, and "A + B" as the sum of both.
    std::optional<Measure> FindSum(const std::string& names) const;
    bool Empty() const { return results_.empty(); }

    // The figures of the ratios, `program` naming where they come from.
    std::vector<Figure> Figures(const std::string& program, const std::vector<RatioSpec>& ratios) const;
    // One line per pair, then {"ratios":[...]}. Returns the figures, for the FigureLog.
    std::vector<Figure> PrintRatios(const std::string& program, const std::vector<RatioSpec>& ratios,
                                    std::ostream& out) const;

private:
    struct Result {
        std::string function;
        bool perItem = false;
        std::vector<double> samples;  // one per repetition
        std::optional<double> median; // the library's own, when it reports aggregates
    };
    std::map<std::string, Result> results_; // by full name without aggregate suffix
};

// Initialize, run the benchmarks the flags select, print the ratios and append them to the
// FigureLog. Returns the exit code.
int RunWithRatios(int argc, char** argv, const std::vector<RatioSpec>& ratios);

} // namespace Bench
