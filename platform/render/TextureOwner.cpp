/*
 * Holds each texture by pointer, so returned references survive vector growth.
 */
#include "platform/render/TextureOwner.h"

namespace Engine {

Texture2D& TextureOwner::Keep(std::unique_ptr<Texture2D> texture) {
    textures_.push_back(std::move(texture));
    return *textures_.back();
}

} // namespace Engine
