// The hand that mirrors the player's touch: every frame it sits under the pointer at a fixed depth in
// front of the main camera and shows its pressed or its released picture. Depends on platform core,
// input and render (Camera, SpriteRenderer).
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

class Hand : public Engine::Component {
public:
    // [0] shown while the pointer is held, [1] while it is not; authored with at least two entries.
    std::vector<Engine::Ref<Engine::SpriteRenderer>> handSpriteRenderers;
    float distance = 5; // world units in front of the camera along its view

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;
};
