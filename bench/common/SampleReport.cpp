#include "bench/common/SampleReport.h"

#include "bench/common/FigureLog.h"

#include <algorithm>
#include <cstdio>

namespace Bench {

Figure& SampleReport::Add(const std::string& what, std::vector<double> samples, double scale, const std::string& unit,
                          std::optional<double> goal, Bound bound) {
    Figure f;
    f.program = program_;
    f.name = what;
    f.unit = unit;
    f.goal = goal;
    f.bound = bound;
    std::string line = what;
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        f.value = samples[samples.size() / 2] * scale;
        const char* pad = unit == "x" ? " " : ""; // keeps the columns of ms and x lines aligned
        char buf[160];
        std::snprintf(buf, sizeof buf, "%-62s min %8.3f %s%s   median %8.3f %s%s", what.c_str(),
                      samples.front() * scale, unit.c_str(), pad, *f.value, unit.c_str(), pad);
        line = buf;
    } else {
        line += ": not measured";
    }
    if (goal) line += std::string("   (goal ") + f.BoundText() + " " + FigureLog::Format(*goal, unit) + ")";
    if (f.Met() == false) line += " MISSED";
    std::printf("%s\n", line.c_str());
    figures_.push_back(std::move(f));
    return figures_.back();
}

std::optional<double> SampleReport::ValueOf(const std::string& what) const {
    for (const Figure& f : figures_)
        if (f.name == what) return f.value;
    return std::nullopt;
}

int SampleReport::Finish() const {
    std::fflush(stdout);
    return FigureLog::Append(figures_) ? 0 : 1;
}

} // namespace Bench
