// The gender of a Person. Depends on nothing of ours.
#pragma once

#include <cstdint>

namespace CoreKit {

enum class Gender : int32_t { Male, Female };

} // namespace CoreKit
