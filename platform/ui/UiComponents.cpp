/*
 * Registers the UI component types with the reflection registry in one call. A new component type
 * needs its header and its own line here before scene files can name it.
 */
#include "platform/ui/UiComponents.h"

#include "platform/reflect/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

namespace Engine {

void RegisterUiComponents() {
    WOODLINE_COMPONENT(Button);
    WOODLINE_COMPONENT(Canvas);
    WOODLINE_COMPONENT(CanvasScaler);
    WOODLINE_COMPONENT(EventTrigger);
    WOODLINE_COMPONENT(Image);
    WOODLINE_COMPONENT(RectTransform);
    WOODLINE_COMPONENT(Slider);
    WOODLINE_COMPONENT(TextLabel);
}

} // namespace Engine
