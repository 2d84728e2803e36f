// Owns textures made at run time for one scene object (a workpiece's paint
// copy), so they go with the object instead of living as long as the world.
// Depends on platform/core and Texture2D.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Texture2D.h"

namespace Engine {

class TextureOwner final : public Component {
public:
    Texture2D& Keep(std::unique_ptr<Texture2D> texture);

private:
    // Not reflected: a copy of the object makes textures of its own.
    std::vector<std::unique_ptr<Texture2D>> textures_;
};

} // namespace Engine
