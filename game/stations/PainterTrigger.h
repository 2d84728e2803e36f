// The paint station: on its first frame hands its paint to its nozzles and spray effects; in every
// physics step a visible "Player" piece stays inside, throws paint chips around it and lets every
// nozzle paint. Depends on game/stations (Painter), game/flow (GameManager), platform physics,
// render and services (Haptics).
#pragma once

#include <vector>

#include "game/stations/Painter.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"

class PainterTrigger : public Engine::Component {
public:
    Engine::Ref<Engine::Material> paintColor;     // the station's paint; its colour is painted and sprayed
    Engine::Ref<Engine::Rigidbody> paintMaterial; // template of the paint chip thrown around a piece

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
    void OnTriggerStay(Engine::Ref<Engine::Collider> other) override;

    void PaintMaterial(Engine::Transform& other);

    static constexpr int32_t ChipsPerStep = 40;

private:
    std::vector<Engine::Ref<Painter>> painters_; // the nozzles below the station, found on the first frame
};
