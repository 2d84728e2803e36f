// RegisterGuiComponents(): CoreKit's GUI library's component type (GUIDebugger), so scene files
// can name it. Called by the application and the test mains. Depends on corekit/gui and platform/reflect.
#pragma once

namespace CoreKit {

// Registers every component type of this library; calling it again does nothing.
void RegisterGuiComponents();

} // namespace CoreKit
