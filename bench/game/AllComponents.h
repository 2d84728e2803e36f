// The component types of every library, as the application registers them, so a benchmark can load
// the game's scenes. Header only; the including program links the engine, CoreKit and the game.
#pragma once

#include "corekit/extensions/ExtensionComponents.h"
#include "corekit/gui/GuiComponents.h"
#include "corekit/input/InputComponents.h"
#include "game/GameComponents.h"
#include "platform/app/EngineComponents.h"

namespace Bench {

inline void RegisterAllComponents() {
    Engine::RegisterEngineComponents();
    CoreKit::RegisterInputComponents();
    CoreKit::RegisterExtensionComponents();
    CoreKit::RegisterGuiComponents();
    RegisterGameComponents();
}

} // namespace Bench
