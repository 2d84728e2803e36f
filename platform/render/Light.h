// The directional light: it shines along its transform's +Z with a colour and
// intensity, and sets the scene's ambient fill. Depends on platform/core.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

class Light : public Component {
public:
    Color color{1.0f, 0.95f, 0.86f, 1}; // warm
    float intensity = 0.85f;
    Color ambientColor{0.36f, 0.37f, 0.40f, 1};

    void Reflect(Fields& f) override;
    // The first enabled light on an active object, or empty.
    static Ref<Light> Main();
    // Used when a scene has no light: from above-front-left.
    static Vector3 DefaultDirection();
};

} // namespace Engine
