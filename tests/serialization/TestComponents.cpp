#include "tests/common/TestComponents.h"

// The codecs define no components.
void RegisterTestComponents() {}
