// Keeps the run camera's view of the column clear: station parts that stand between the camera and
// a piece of the column fade out, and come back once the column has passed. Sits on the main camera.
// Depends on game/line (the column), game/flow (GameManager) and platform/render (renderers, camera).
#pragma once

#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/render/MeshRenderer.h"

class ClearView : public Engine::Component {
public:
    float fadedAlpha = 0.2f; // what is left of a part that blocks the view
    float fadeSpeed = 8;     // alpha per second, in and out
    float margin = 0.4f;     // a part fades this close to a sight line, so it is faint once it crosses one

    void Reflect(Engine::Fields& f) override;
    void OnLateFrame() override;

    // The mesh renderers below the station objects of the level; without `thin`, only those that may
    // fade: parts thin across the track (blades seen edge-on) stay, they hide next to nothing.
    static std::vector<Engine::Ref<Engine::MeshRenderer>> StationRenderers(bool thin = false);
    // Whether the segment from `from` to `to` passes through the box.
    static bool SegmentHits(const Engine::Bounds& box, const Engine::Vector3& from, const Engine::Vector3& to);

private:
    struct Part {
        Engine::Ref<Engine::MeshRenderer> renderer;
        std::vector<float> alphas; // authored alpha of each material
        float fade = 1;
    };
    void Collect();
    void SetFade(Part& part, float fade);
    std::vector<Part> parts_;
    bool collected_ = false;
};
