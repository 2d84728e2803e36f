#include "tests/common/TestComponents.h"

#include "corekit/input/InputComponents.h"
#include "platform/ui/UiComponents.h"

void RegisterTestComponents() {
    CoreKit::RegisterInputComponents();
    Engine::RegisterUiComponents();
}
