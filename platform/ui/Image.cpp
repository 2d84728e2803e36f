/*
 * Publishes the image's fields by name, plus a SetEnabled operation that forwards to the
 * component's own method.
 */
#include "platform/ui/Image.h"

#include "platform/reflect/Fields.h"

namespace Engine {

void Image::Reflect(Fields& f) {
    f("color", color);
    f("sprite", sprite);
    f("raycastTarget", raycastTarget);
    f("cornerRadius", cornerRadius);
    f.Operation<bool>("SetEnabled", [this](bool on) { SetEnabled(on); });
}

} // namespace Engine
