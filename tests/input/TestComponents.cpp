#include "tests/common/TestComponents.h"

// engine_input defines no components.
void RegisterTestComponents() {}
