/*
 * Makes the shared RegisterTestComponents hook register the animation library's components.
 */
#include "tests/common/TestComponents.h"

#include "platform/anim/AnimComponents.h"

void RegisterTestComponents() { Engine::RegisterAnimComponents(); }
