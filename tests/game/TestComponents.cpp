/*
 * Makes one call enough to register the physics, render, UI, input, extension and GUI components
 * for a test program, with the game's own components registered last.
 */
#include "tests/common/TestComponents.h"

#include "corekit/extensions/ExtensionComponents.h"
#include "corekit/gui/GuiComponents.h"
#include "corekit/input/InputComponents.h"
#include "game/GameComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/UiComponents.h"

void RegisterTestComponents() {
    Engine::RegisterPhysicsComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterUiComponents();
    CoreKit::RegisterInputComponents();
    CoreKit::RegisterExtensionComponents();
    CoreKit::RegisterGuiComponents();
    RegisterGameComponents();
}
