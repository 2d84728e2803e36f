// A run of texture rows, as an upload sends them. Depends on nothing.
#pragma once

#include <cstdint>

namespace Engine {

struct RowSpan {
    int32_t first = 0;
    int32_t count = 0;
    friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

} // namespace Engine
