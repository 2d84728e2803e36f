#include "tests/common/TestComponents.h"

// engine_services defines no components.
void RegisterTestComponents() {}
