#include "tests/common/TestComponents.h"

// engine_slicer defines no components.
void RegisterTestComponents() {}
