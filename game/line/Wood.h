// The workpiece: the flags and values stations and the assembly table share about one piece, its
// private texture copy and the band painted in its correct colour. Depends on game/flow (it registers
// with GameManager), corekit/extensions, platform/render (renderer, texture, TextureOwner) and core.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"

class Wood : public Engine::Component {
public:
    Engine::Ref<Engine::MeshRenderer> meshRenderer;
    bool dontMove = false;
    bool painting = false;
    float timer = 0;
    float rotationCount = 360;
    int32_t negOrPos = 0;
    Engine::Ref<Engine::Texture2D> texture;
    Engine::Vector2Int textureArea{0, 0};
    Engine::Vector2Int paintArea{0, 0};
    Engine::Vector2 scale{0, 0};
    Engine::Color correctColor = Engine::Color::Red();

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;

    // Paints every column below (`side`) or from (not `side`) the row the coordinate hits.
    void Paint(Engine::Vector2 coordinate, Engine::Color color, int32_t size, bool side);
};
