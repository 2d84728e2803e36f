// A filled or textured rectangle on a canvas, and the element the UI event
// system hit-tests. Its texture is any engine Object that the texture source of
// GuiTextures turns into a GPU handle. Depends on platform/core.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/Color.h"

namespace Engine {

class Image final : public Component {
public:
    Color color = Color::White(); // tints the sprite; the fill colour without one
    Ref<Object> sprite;           // a texture (Texture2D), or empty for a plain fill
    bool raycastTarget = true;    // takes part in pointer hit tests while enabled
    float cornerRadius = 0;       // canvas units; HUD captions use large rounded plates

    void Reflect(Fields& f) override;
};

} // namespace Engine
