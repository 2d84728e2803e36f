// RegisterExtensionComponents(): the component types of CoreKit's extensions library
// (CanvasReferenceScaler), so scene files can name them. Called by the application and the test
// mains. Depends on corekit/extensions and platform/reflect.
#pragma once

namespace CoreKit {

// Registers every component type of this library; calling it again does nothing.
void RegisterExtensionComponents();

} // namespace CoreKit
