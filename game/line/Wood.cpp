#include "game/line/Wood.h"

#include <algorithm>

#include "corekit/extensions/ComponentExtensions.h"
#include "game/flow/GameManager.h"
#include "platform/core/Random.h"
#include "platform/reflect/Fields.h"
#include "platform/render/TextureOwner.h"

using namespace Engine;

void Wood::Reflect(Fields& f) {
    f("meshRenderer", meshRenderer);
    f("dontMove", dontMove);
    f("painting", painting);
    f("timer", timer);
    f("rotationCount", rotationCount);
    f("negOrPos", negOrPos);
    f("texture", texture);
    f("textureArea", textureArea);
    f("paintArea", paintArea);
    f("scale", scale);
    f("correctColor", correctColor);
}

void Wood::OnFirstFrame() {
    GameManager::Instance().Add(*this);
    sceneObject().SetName(std::to_string(Random::Range(0, 100)));
    MeshRenderer& renderer = *GetComponent<MeshRenderer>();
    Texture2D& source = *renderer.material().mainTexture();
    // Made at 1x1 and resized by the copy: the pixels are written once, not filled first and then
    // overwritten. A piece a cut makes takes its copy in the frame that puts it in place: the pixels
    // the slicer's worker copied meanwhile, unless the source was painted since.
    auto copy = std::make_unique<Texture2D>(1, 1, Color::White(), source.name() + " (piece)");
    if (preparedTexture) {
        preparedTexture->CopyInto(*copy, source);
        preparedTexture.reset();
    } else {
        copy->CopyFrom(source);
    }
    // The piece's object owns its copy: it goes when the piece goes, not when the world does.
    Texture2D& kept = CoreKit::ComponentExtensions::AddIfNotExists<TextureOwner>(sceneObject()).Keep(std::move(copy));
    textureArea = {kept.width(), kept.height()};
    texture = kept;
    kept.Apply();
    meshRenderer = renderer;
    renderer.material().SetMainTexture(texture);
    paintArea = {kept.height(), 0};
    scale = {0, 1};
}

void Wood::Paint(Vector2 coordinate, Color color, int32_t, bool side) {
    Texture2D& t = *texture;
    const int32_t h = t.height();
    // The hit row, truncated, and held to the texture: a coordinate outside 0..1 neither paints
    // rows that are not there nor widens the band past the texture (the paint points stay at most 20).
    const float v = coordinate.y * static_cast<float>(h);
    const int32_t row = !(v > 0.0f) ? 0 : v >= static_cast<float>(h) ? h : static_cast<int32_t>(v);
    const float dr = color.r - correctColor.r, dg = color.g - correctColor.g, db = color.b - correctColor.b,
                da = color.a - correctColor.a;
    const bool correct = dr * dr + dg * dg + db * db + da * da < 1e-10f;
    // FillRows leaves rows that already hold the colour alone, so a stroke over a painted band
    // writes and uploads (mipmaps included) only the rows it changes.
    if (side) {
        if (correct) paintArea = {0, std::max(row, paintArea.y)};
        t.FillRows(0, row, color);
    } else {
        if (correct) paintArea = {std::min(row, paintArea.x), h};
        t.FillRows(row, h - row, color);
    }
    t.Apply(true);
}
