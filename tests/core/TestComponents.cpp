#include "tests/common/TestComponents.h"

// engine_core and engine_reflect define no components; the lifecycle tests register their probe.
void RegisterTestComponents() {}
