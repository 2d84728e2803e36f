// RegisterPoolingComponents(): CoreKit's pooling library's component type (PoolingManager), so
// scene files can name it and Instantiate can copy it. Called by the mains that link the library.
// Depends on corekit/pooling and platform/reflect.
#pragma once

namespace CoreKit {

// Registers every component type of this library; calling it again does nothing.
void RegisterPoolingComponents();

} // namespace CoreKit
