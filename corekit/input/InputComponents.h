// RegisterInputComponents(): CoreKit's input library's component type (InputPanel), so scene files
// can name it and Instantiate can copy it. Called by the application and the test mains. Depends on
// corekit/input and platform/reflect.
#pragma once

namespace CoreKit {

// Registers every component type of this library; calling it again does nothing.
void RegisterInputComponents();

} // namespace CoreKit
