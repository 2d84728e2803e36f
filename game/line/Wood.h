// The workpiece: the flags and values stations and the assembly table share about one piece, its
// private texture copy and the band painted in its correct colour. Depends on game/flow (it registers
// with GameManager), corekit/extensions, platform/render (renderer, texture, PixelCopy, TextureOwner) and core.
#pragma once

#include "platform/core/Component.h"
#include <memory>

#include "platform/render/MeshRenderer.h"
#include "platform/render/PixelCopy.h"
#include "platform/render/Texture2D.h"

class Wood : public Engine::Component {
public:
    Engine::Ref<Engine::MeshRenderer> meshRenderer; // the piece's own renderer, found on the first frame
    bool dontMove = false;                          // held by the saw: freezes the drag and keeps it out of the column
    bool painting = false;                          // authored: paint stations paint it and the table scores it
    float timer = 0;                                // authored: seconds the saw's sideways slide of this piece takes
    float rotationCount = 360;                      // set by the knife (0 left part, 180 right); nothing reads it
    int32_t negOrPos = 0;                           // side of the last knife cut: -1 left part, +1 right, 0 never cut
    Engine::Ref<Engine::Texture2D> texture;         // the piece's private copy of its main texture; Paint writes it
    Engine::Vector2Int textureArea{0, 0};           // (width, height) of `texture`
    Engine::Vector2Int paintArea{0, 0};             // rows painted in correctColor, from x up to but not including y
    Engine::Vector2 scale{0, 0};                    // the carving measurement: x centre y, y height (1 until measured)
    // The paint colour that counts towards the score.
    Engine::Color correctColor = Engine::Color::Red();
    // Not authored: the copy of the texture a cut made ready for this part's first frame.
    std::shared_ptr<Engine::PixelCopy> preparedTexture;

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;

    // Paints every column below (`side`) or from (not `side`) the row the coordinate hits.
    void Paint(Engine::Vector2 coordinate, Engine::Color color, int32_t size, bool side);
};
