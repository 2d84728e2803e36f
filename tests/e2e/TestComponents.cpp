#include "tests/common/TestComponents.h"

#include "apps/woodline/WoodlineComponents.h"

void RegisterTestComponents() { RegisterWoodlineComponents(); }
