// The figures of a `make bench` run as JSON lines, one per figure, in the file WOODLINE_BENCH_FIGURES
// names: each program appends, the report reads them back. Depends on Figure only.
#pragma once

#include "bench/common/Figure.h"

#include <string>
#include <string_view>
#include <vector>

namespace Bench {

class FigureLog {
public:
    static constexpr const char* PathVariable = "WOODLINE_BENCH_FIGURES";

    // Appends to the file the variable names; without it nothing is written. False with a
    // message on stderr naming the file when it cannot be written.
    static bool Append(const std::vector<Figure>& figures);

    static std::string ToJson(const Figure& f);
    // A line ToJson wrote; false with `error` saying what was expected where.
    static bool FromJson(std::string_view line, Figure& out, std::string& error);
    // Every line of the file; false with `error` naming the file and line of the first bad one.
    static bool Read(const std::string& path, std::vector<Figure>& out, std::string& error);

    // "name: 1.23x (goal <= 1.5, floor 3.1 ms) MISSED", as the programs print it.
    static std::string Line(const Figure& f);
    // The value as the table shows it: three significant digits and its unit.
    static std::string Format(double v, const std::string& unit);
    // `s` as a JSON string, quotes included.
    static std::string Quote(std::string_view s);
};

} // namespace Bench
