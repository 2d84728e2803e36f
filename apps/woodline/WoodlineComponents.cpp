#include "WoodlineComponents.h"

#include "DemoComponents.h"
#include "corekit/extensions/ExtensionComponents.h"
#include "corekit/gui/GuiComponents.h"
#include "corekit/input/InputComponents.h"
#include "game/GameComponents.h"
#include "platform/app/EngineComponents.h"

void RegisterWoodlineComponents() {
    Engine::RegisterEngineComponents();
    CoreKit::RegisterInputComponents();
    CoreKit::RegisterExtensionComponents();
    CoreKit::RegisterGuiComponents();
    RegisterGameComponents();
    RegisterDemoComponents();
}
