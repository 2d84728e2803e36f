/*
 * Lists a sprite's settings for reflection and derives its quad size from the texture's pixels, or
 * 1 by 1 without a texture.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/reflect/Fields.h"

namespace Engine {

void SpriteRenderer::Reflect(Fields& f) {
    f("sprite", sprite);
    f("color", color);
    f("pixelsPerUnit", pixelsPerUnit);
    f("flipX", flipX);
    f("flipY", flipY);
    f("sortingOrder", sortingOrder);
}

Vector2 SpriteRenderer::size() const {
    // Keeps the divisor positive; at 100, a 200 by 50 texture measures 2 by 0.5.
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    if (!sprite) return {1, 1};
    return {static_cast<float>(sprite->width()) / ppu, static_cast<float>(sprite->height()) / ppu};
}

} // namespace Engine
