// A nozzle of the paint station: casts a ray straight down against the paintable layer and paints
// the workpiece it hits from the hit row towards its side. Depends on game/line (Wood) and platform
// physics (Raycast with texture coordinates) and render (Material).
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"

class Painter : public Engine::Component {
public:
    Engine::Ref<Engine::MeshRenderer> meshRenderer; // authored; painting does not read it
    Engine::Ref<Engine::Texture2D> texture;         // authored; painting does not read it
    Engine::Vector2Int textureArea{1024, 1024};     // authored; painting does not read it
    Engine::Ref<Engine::Material> colorMaterial;    // its colour is painted; the station sets it on its first frame
    int32_t size = 0;                               // authored; has no effect on painting
    bool left = false;                              // paint below the hit row (set) or from it upwards

    void Reflect(Engine::Fields& f) override;
    void PaintRoutine();

    static constexpr float RayRise = 1; // the ray starts this far above the nozzle
    static constexpr float RayLength = 100;
};
