#include "tests/common/TestComponents.h"

// engine_assets defines no components; the loader tests register their own.
void RegisterTestComponents() {}
