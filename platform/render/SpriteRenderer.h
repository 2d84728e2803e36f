// Draws a texture as a quad on its object's XY plane, facing -Z, tinted by a
// colour and blended. Depends on platform/core and Texture2D.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Texture2D.h"

namespace Engine {

class SpriteRenderer : public Component {
public:
    Ref<Texture2D> sprite;
    Color color = Color::White();
    float pixelsPerUnit = 100;
    bool flipX = false;
    bool flipY = false;
    int32_t sortingOrder = 0; // higher draws later, over lower

    void Reflect(Fields& f) override;
    // World-space size of the quad before the transform's scale.
    Vector2 size() const;
};

} // namespace Engine
