// What the knife's Slice hands the slicer with each cut attempt and gets back untouched: the vertex
// count of the piece's meshes when it asked, and the copy of its texture the worker makes for the
// right part. Depends on platform/render (PixelCopy).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/PixelCopy.h"

struct ResultData {
    int32_t vertexCount = 0;
    std::shared_ptr<Engine::PixelCopy> texture; // null when the piece has no texture to copy
};
