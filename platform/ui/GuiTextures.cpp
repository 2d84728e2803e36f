/*
 * Keeps one process-wide texture source and answers handle lookups through it, giving 0 for null
 * or destroyed objects and while no source is installed.
 */
#include "platform/ui/GuiTextures.h"

namespace Engine {
namespace {
GuiTextures::Source& Installed() {
    static GuiTextures::Source source;
    return source;
}
} // namespace

void GuiTextures::SetSource(Source source) { Installed() = std::move(source); }

uint64_t GuiTextures::HandleOf(const Object* texture) {
    if (!texture || texture->IsDestroyed() || !Installed()) return 0;
    return Installed()(*texture);
}

} // namespace Engine
