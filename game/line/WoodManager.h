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
    std::vector<Engine::Ref<Wood>> timbers; // the column, front first; index 0 rides at the conveyor's own Z
    // Not the drag gain (that is speed.x): how strongly holders follow the conveyor's X each physics
    // step, the weight of the front piece; piece b of n follows with dragSensitivity * (n - b) / n.
    float dragSensitivity = 0;
    float clamp = 0;             // the conveyor's world X stays within [-clamp, clamp] under dragging
    float firstSpeed = 0;        // speed.y at the start of the run; the saw restores speed.y from it
    float woodDistance = 0;      // distance along Z between the slots of neighbouring pieces
    float slowMotion = 0;        // the forward speed the saw sets while it cuts
    Engine::Vector2 speed{0, 0}; // x: drag gain, y: forward step per physics step; both used divided by 100

    void Reflect(Engine::Fields& f) override;

    void StartGame();
    void AddList();
    void Drag(Engine::Vector2 delta);
    void ChangeListElement(Engine::Ref<Wood> deleteWood, Engine::Ref<Wood> enter);

    // The weight with which the holder at `index` of `count` follows the conveyor's X.
    static float FollowWeight(float dragSensitivity, size_t index, size_t count);

private:
    Engine::Routine MoveRoutine();
    Engine::Routine TimerRoutine(); // started as "timerRoutine"
    // Where the re-collection inserts pieces into `timbers`: the registry index of the first held
    // piece it met, back to 0 0.3 s after each re-collection and whenever a piece is thrown off.
    int32_t temp_ = 0;
};
