// Debug-only outlines of a level (box trigger volumes, the conveyor's clamp) as thin bars, handed to
// the scene's debug panel as gizmo objects so they follow its toggle. Depends on game/debug
// (DebugManager), game/line (WoodManager), platform/physics and platform/render.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

class WoodManager;

class GizmoOutline : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> volumes; // each box collider on these is outlined
    Engine::Ref<WoodManager> clamp;                        // its clamp is drawn as two lines along the track
    float clampLength = 60;                                // how far along the track the clamp lines reach
    float thickness = 0.03f;                               // of every bar, in world units
    Engine::Color color{1, 0.55f, 0.1f, 1};

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;

    // The bars' roots, one per outlined volume and one for the clamp; empty before the first frame.
    const std::vector<Engine::Ref<Engine::SceneObject>>& gizmos() const { return gizmos_; }

private:
    Engine::SceneObject& Bar(Engine::Transform& parent, const Engine::Vector3& from, const Engine::Vector3& to);

    std::vector<Engine::Ref<Engine::SceneObject>> gizmos_;
    Engine::Ref<Engine::Material> material_;
    Engine::Ref<Engine::Mesh> cube_;
};
