#include "tests/common/TestComponents.h"

#include "WoodlineComponents.h"

void RegisterTestComponents() { RegisterWoodlineComponents(); }
