/*
 * Gathers the component registration of three CoreKit modules and the engine's UI into one call
 * for the tests.
 */
#include "tests/common/TestComponents.h"

#include "corekit/extensions/ExtensionComponents.h"
#include "corekit/gui/GuiComponents.h"
#include "corekit/input/InputComponents.h"
#include "platform/ui/UiComponents.h"

void RegisterTestComponents() {
    CoreKit::RegisterInputComponents();
    CoreKit::RegisterExtensionComponents();
    CoreKit::RegisterGuiComponents();
    Engine::RegisterUiComponents();
}
