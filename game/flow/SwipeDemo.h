// The steering lesson of the first level: a pressed hand on the start panel that swipes left and
// right across the lower screen until the first touch closes the panel. Its own object, beside the
// hand that mirrors the pointer. Depends on game/flow (GameManager) and platform/ui.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class SwipeDemo : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject>
        root; // authored: the lesson's pictures (the track, the hand), shown and hidden here
    Engine::Ref<Engine::SceneObject> hand; // authored: the hand picture under root, with a RectTransform; moved here
    Engine::Vector2 from{-300, -520};      // anchored positions of the swipe's ends, canvas units
    Engine::Vector2 to{300, -520};
    float period = 1.8f;    // seconds of real time for a swipe there and back
    int32_t belowLevel = 1; // shown while the level counter is below this: the first level only
    float elapsed = 0;

    void Reflect(Engine::Fields& f) override;
    void OnActivate() override;
    void OnFrame() override;

    // Where the hand is after `elapsed` seconds: a smooth swing from `from` to `to` and back.
    static Engine::Vector2 At(Engine::Vector2 from, Engine::Vector2 to, float period, float elapsed);

private:
    void Show();
};
