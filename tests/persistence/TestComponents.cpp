#include "tests/common/TestComponents.h"

// corekit_persistence defines no components.
void RegisterTestComponents() {}
