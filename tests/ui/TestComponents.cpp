/*
 * Makes RegisterTestComponents register the engine's UI components and nothing else.
 */
#include "tests/common/TestComponents.h"

#include "platform/ui/UiComponents.h"

void RegisterTestComponents() { Engine::RegisterUiComponents(); }
