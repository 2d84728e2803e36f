// The wood species a workpiece can be made of; each has its own grain texture.
// Depends on nothing.
#pragma once

#include <cstdint>

enum class WoodKind : int32_t { Pine, Oak, Walnut };
