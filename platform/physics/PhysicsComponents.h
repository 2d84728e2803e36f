// RegisterPhysicsComponents(): the physics library's component types (colliders, rigid bodies,
// Lifetime), so scene files can name them and Instantiate can copy them. Called by the application
// and the test mains. Depends on platform/physics and platform/reflect.
#pragma once

namespace Engine {

// Registers every component type of this library; calling it again does nothing.
void RegisterPhysicsComponents();

} // namespace Engine
