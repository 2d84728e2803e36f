// Brings a HUD element in: each time it becomes active it starts `offset` canvas units away from its
// authored place and glides there over `duration` seconds of real time, overshooting a little.
// Depends on platform/core and platform/ui (RectTransform).
#pragma once

#include "platform/core/Component.h"

class PanelIntro : public Engine::Component {
public:
    Engine::Vector2 offset{0, 600}; // canvas units from the authored place at the start
    float duration = 0.35f;         // seconds, unscaled, so a slowed or paused game still shows its panels
    float elapsed = 0;

    void Reflect(Engine::Fields& f) override;
    void OnActivate() override;
    void OnFrame() override;

private:
    void Place(float t);
    Engine::Vector2 rest_{0, 0};
    bool hasRest_ = false;
};
