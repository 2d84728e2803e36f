// One directed edge of a part's triangles lying on the cutting plane, between two welded
// plane points. Depends on nothing.
#pragma once

#include <cstdint>

namespace Engine::detail {

struct CapSegment {
    int32_t from;
    int32_t to;
};

} // namespace Engine::detail
