// The conveyor: carries the column of workpieces along +Z every physics step, follows the player's
// sideways drag within a clamp, pulls every holder towards its slot, and re-collects pieces from the
// registry. Depends on game/line (Wood), game/flow (the GameManager registry), corekit/input
// (InputPanel) and platform core, tween and render (camera, mesh bounds).
#pragma once

#include <vector>

#include "game/line/Wood.h"
#include "platform/core/Component.h"

class WoodManager : public Engine::Component {
public:
    std::vector<Engine::Ref<Wood>> timbers;
    float dragSensitivity = 0;
    float clamp = 0;
    float firstSpeed = 0;
    float woodDistance = 0;
    float slowMotion = 0;
    Engine::Vector2 speed{0, 0};

    void Reflect(Engine::Fields& f) override;

    void StartGame();
    void AddList();
    void Drag(Engine::Vector2 delta);
    void ChangeListElement(Engine::Ref<Wood> deleteWood, Engine::Ref<Wood> enter);

    // The weight with which the holder at `index` of `count` follows the conveyor's X.
    static float FollowWeight(float dragSensitivity, size_t index, size_t count);

private:
    Engine::Routine MoveRoutine();
    Engine::Routine TimerRoutine();
    int32_t temp = 0;
};
