// What the knife's Slice hands the slicer with each cut attempt and gets back untouched: the vertex
// count of the piece's meshes when it asked. Depends on nothing.
#pragma once

#include <cstdint>

struct ResultData {
    int32_t vertexCount = 0;
};
