/*
 * Makes the render components the ones registered for the tests.
 */
#include "tests/common/TestComponents.h"

#include "platform/render/RenderComponents.h"

void RegisterTestComponents() { Engine::RegisterRenderComponents(); }
