// RegisterAnimComponents(): the animation library's component type (Animator), so scene files can
// name it and Instantiate can copy it. Called by the application and the test mains. Depends on
// platform/anim and platform/reflect.
#pragma once

namespace Engine {

// Registers every component type of this library; calling it again does nothing.
void RegisterAnimComponents();

} // namespace Engine
