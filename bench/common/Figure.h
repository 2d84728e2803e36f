// One figure a benchmark program reports: its value, the goal it is held to, and the floor the
// design allows beside it. The unit of the report that closes `make bench`. No dependencies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Bench {

// Which side of its goal a figure is meant to stay on.
enum class Bound : int32_t { AtMost, AtLeast };

struct Figure {
    std::string program;
    std::string name;
    std::optional<double> value = {}; // nullopt: not measured in this run
    std::string unit = "x";
    std::optional<double> goal = {};
    Bound bound = Bound::AtMost;
    // The least the design allows, measured in the same run; empty name: none.
    std::string floorName = {};
    std::optional<double> floor = {};
    std::string floorUnit = {};

    // nullopt when there is no goal or no value to hold to it.
    std::optional<bool> Met() const {
        if (!goal || !value) return std::nullopt;
        return bound == Bound::AtMost ? *value <= *goal : *value >= *goal;
    }
    const char* BoundText() const { return bound == Bound::AtMost ? "<=" : ">="; }
};

} // namespace Bench
