#include "tests/common/TestComponents.h"

// engine_tween defines no components.
void RegisterTestComponents() {}
