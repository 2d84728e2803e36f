/*
 * Registers the demo's component types by class, one WOODLINE_COMPONENT line for each type.
 */
#include "DemoComponents.h"

#include "DemoCaption.h"
#include "DemoGui.h"
#include "Spinner.h"
#include "platform/reflect/ComponentRegistry.h"

void RegisterDemoComponents() {
    WOODLINE_COMPONENT(DemoCaption);
    WOODLINE_COMPONENT(DemoGui);
    WOODLINE_COMPONENT(Spinner);
}
