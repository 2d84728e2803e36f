/*
 * Publishes the light's fields by name for reflection and picks the light that a scene is lit by.
 */
#include "platform/render/Light.h"

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void Light::Reflect(Fields& f) {
    f("color", color);
    f("intensity", intensity);
    f("ambientColor", ambientColor);
}

Ref<Light> Light::Main() {
    World* w = World::CurrentOrNull();
    // Without a world the result is empty, just as when no light is enabled.
    if (!w) return {};
    for (auto& l : w->FindAll<Light>()) {
        if (l->enabled()) return l;
    }
    return {};
}

Vector3 Light::DefaultDirection() { return glm::normalize(Vector3(0.45f, -0.8f, 0.4f)); }

} // namespace Engine
