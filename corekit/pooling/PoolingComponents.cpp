/*
 * Registers the pooling manager as a component type through the engine's registry macro.
 */
#include "corekit/pooling/PoolingComponents.h"

#include "corekit/pooling/PoolingManager.h"
#include "platform/reflect/ComponentRegistry.h"

namespace CoreKit {

void RegisterPoolingComponents() { WOODLINE_COMPONENT(PoolingManager); }

} // namespace CoreKit
