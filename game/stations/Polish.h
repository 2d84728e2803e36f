// The polishing gate: collects the own materials of every mesh renderer in an entering workpiece's
// holder and writes its metallic value into every material collected so far.
// Depends on game/line (Wood) and platform/render (MeshRenderer, Material).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"

class Polish : public Engine::Component {
public:
    float metallic = 0;                                   // written to "_Metallic"
    std::vector<Engine::Ref<Engine::Material>> materials; // every material collected, in order; never cleared

    void Reflect(Engine::Fields& f) override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;
};
