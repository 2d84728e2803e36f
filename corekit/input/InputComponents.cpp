/*
 * Hands InputPanel to the component registry through a single macro call.
 */
#include "corekit/input/InputComponents.h"

#include "corekit/input/InputPanel.h"
#include "platform/reflect/ComponentRegistry.h"

namespace CoreKit {

void RegisterInputComponents() { WOODLINE_COMPONENT(InputPanel); }

} // namespace CoreKit
