#include "game/debug/GizmoOutline.h"

#include <cmath>
#include <memory>

#include "game/debug/DebugManager.h"
#include "game/line/WoodManager.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Shader.h"

using namespace Engine;

void GizmoOutline::Reflect(Fields& f) {
    f("volumes", volumes);
    f("clamp", clamp);
    f("clampLength", clampLength);
    f("thickness", thickness);
    f("color", color);
}

SceneObject& GizmoOutline::Bar(Transform& parent, const Vector3& from, const Vector3& to) {
    SceneObject& bar = world().CreateObject("Gizmo Bar");
    bar.transform().SetParent(&parent, false);
    const Vector3 d = to - from;
    bar.transform().SetLocalPosition((from + to) * 0.5f);
    // Bars run along one local axis; the cube is stretched on that axis only.
    bar.transform().SetLocalScale({std::abs(d.x) + thickness, std::abs(d.y) + thickness, std::abs(d.z) + thickness});
    bar.AddComponent<MeshFilter>().mesh = cube_;
    bar.AddComponent<MeshRenderer>().SetSharedMaterial(material_);
    return bar;
}

void GizmoOutline::OnFirstFrame() {
    auto material = std::make_unique<Material>();
    material->SetShader(Shader::Unlit());
    material->SetColor(color);
    RenderAssets& assets = RenderAssets::Of(world());
    material_ = Ref<Material>(&assets.Keep(std::move(material)));
    cube_ = Ref<Mesh>(&assets.Keep(MeshPrimitives::Cube()));

    for (auto& volume : volumes) {
        SceneObject* owner = volume.Get();
        if (!owner) continue;
        for (auto& box : owner->GetComponents<BoxCollider>()) {
            SceneObject& root = world().CreateObject("Volume Gizmo");
            root.transform().SetParent(&owner->transform(), false);
            const Vector3 lo = box->center - glm::abs(box->size) * 0.5f, hi = box->center + glm::abs(box->size) * 0.5f;
            // The twelve edges: four along each axis.
            for (int axis = 0; axis < 3; ++axis) {
                const int a = (axis + 1) % 3, b = (axis + 2) % 3;
                for (int corner = 0; corner < 4; ++corner) {
                    Vector3 from = lo, to = lo;
                    to[axis] = hi[axis];
                    from[a] = to[a] = (corner & 1) ? hi[a] : lo[a];
                    from[b] = to[b] = (corner & 2) ? hi[b] : lo[b];
                    Bar(root.transform(), from, to);
                }
            }
            gizmos_.emplace_back(root);
        }
    }
    if (WoodManager* conveyor = clamp.Get()) {
        // The clamp is a range of world X, so its lines stay in the level while the conveyor moves.
        SceneObject& root = world().CreateObject("Clamp Gizmo");
        root.transform().SetParent(&transform(), false);
        const Vector3 at = conveyor->transform().position();
        for (float side : {-1.0f, 1.0f}) {
            const Vector3 from{side * conveyor->clamp, at.y, at.z};
            const Vector3 to{side * conveyor->clamp, at.y, at.z + clampLength};
            SceneObject& bar = Bar(root.transform(), from, to);
            bar.transform().SetPosition((from + to) * 0.5f);
        }
        gizmos_.emplace_back(root);
    }

    // The panel lives in the main scene and cannot name objects of a level made at run time.
    Ref<DebugManager> debug = world().FindFirst<DebugManager>();
    const bool shown = debug && debug->gizmosVisibility == DebugState::On;
    for (auto& g : gizmos_) {
        g->SetActive(shown);
        if (debug) debug->gizmoObjects.push_back(g);
    }
}
