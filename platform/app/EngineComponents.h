// RegisterEngineComponents(): every component type of the engine layer, through each library's
// own registration function (physics, render, UI, animation, audio). Depends on those libraries.
#pragma once

namespace Engine {

// Calls RegisterPhysicsComponents(), RegisterRenderComponents(), RegisterUiComponents(),
// RegisterAnimComponents() and RegisterAudioComponents(); calling it again does nothing.
void RegisterEngineComponents();

} // namespace Engine
