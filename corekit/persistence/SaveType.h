// The file form a DataController keeps its record in. Depends on nothing.
#pragma once

#include <cstdint>

namespace CoreKit {

enum class SaveType : int32_t { Binary = 0, Json = 1 };

} // namespace CoreKit
