// RegisterEngineComponents(): every component type of the engine layer, through each library's
// own registration function (physics, render, UI, animation). Depends on those libraries.
#pragma once

namespace Engine {

// Calls RegisterPhysicsComponents(), RegisterRenderComponents(), RegisterUiComponents() and
// RegisterAnimComponents(); calling it again does nothing.
void RegisterEngineComponents();

} // namespace Engine
