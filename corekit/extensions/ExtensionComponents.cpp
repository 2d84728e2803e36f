/*
 * Enters CanvasReferenceScaler in the engine's component registry through a single macro call.
 */
#include "corekit/extensions/ExtensionComponents.h"

#include "corekit/extensions/CanvasReferenceScaler.h"
#include "platform/reflect/ComponentRegistry.h"

namespace CoreKit {

void RegisterExtensionComponents() { WOODLINE_COMPONENT(CanvasReferenceScaler); }

} // namespace CoreKit
