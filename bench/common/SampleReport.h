// The figures of a program that times its own runs instead of Google Benchmark's: one line per
// figure with the min and median of the runs, the median kept as the Figure. Depends on FigureLog.
#pragma once

#include "bench/common/Figure.h"

#include <optional>
#include <string>
#include <vector>

namespace Bench {

class SampleReport {
public:
    explicit SampleReport(std::string program) : program_(std::move(program)) {}

    // Prints what, the min and median of samples times scale, and the goal, flagged when missed.
    // The figure stays valid until the next Add, for a floor to be set beside it.
    Figure& Add(const std::string& what, std::vector<double> samples, double scale, const std::string& unit,
                std::optional<double> goal = std::nullopt, Bound bound = Bound::AtMost);
    // The median of the figure named what, once added.
    std::optional<double> ValueOf(const std::string& what) const;

    // Appends the figures to the FigureLog; the program's exit code.
    int Finish() const;

private:
    std::string program_;
    std::vector<Figure> figures_;
};

} // namespace Bench
