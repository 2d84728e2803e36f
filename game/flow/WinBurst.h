// The win's burst in the world: when its object becomes active it moves in front of the main camera,
// low on the screen over the finished set, points up, and gives each of its particle systems one of
// the level's colours. The HUD's confetti falls in front of the panel; this one rises behind it.
// Depends on game/flow (Confetti's palette), platform/render (Camera, ParticleSystem).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/ParticleSystem.h"

class WinBurst : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::ParticleSystem>> systems; // authored: one colour each
    Engine::Vector2 viewportPoint{0.5f, 0.22f}; // where on the screen it starts, 0 to 1 from the lower left
    float distance = 6;                         // in front of the camera, world units
    std::vector<Engine::Color> colors{{1, 0.8f, 0.2f, 1}, {1, 1, 1, 1}, {0.35f, 0.7f, 0.95f, 1}}; // after the level's

    void Reflect(Engine::Fields& f) override;
    void OnActivate() override;
};
