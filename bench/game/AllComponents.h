// The component types of every library, as the application registers them, so a benchmark can load
// the game's scenes. Header only; the including program links woodline_components.
#pragma once

#include "apps/woodline/WoodlineComponents.h"

namespace Bench {

inline void RegisterAllComponents() { RegisterWoodlineComponents(); }

} // namespace Bench
