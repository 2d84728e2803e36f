/*
 * Hands GUIDebugger to the component registry through a single macro call.
 */
#include "corekit/gui/GuiComponents.h"

#include "corekit/gui/GUIDebugger.h"
#include "platform/reflect/ComponentRegistry.h"

namespace CoreKit {

void RegisterGuiComponents() { WOODLINE_COMPONENT(GUIDebugger); }

} // namespace CoreKit
