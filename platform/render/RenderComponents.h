// RegisterRenderComponents(): the render library's component types (renderers, camera, light,
// particles, texture owner), so scene files can name them and Instantiate can copy them. Called by
// the application and the test mains. Depends on platform/render and platform/reflect.
#pragma once

namespace Engine {

// Registers every component type of this library; calling it again does nothing.
void RegisterRenderComponents();

} // namespace Engine
