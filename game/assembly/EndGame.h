// The assembly table: when the first workpiece leaves the end volume the column is laid out on the
// table's slots and the player drags pieces onto bases; every release tries a base, and the level is
// won with a score or lost. Depends on game/flow (GameManager, UIManager), game/line (Wood,
// WoodManager), corekit/input (InputPanel) and platform physics, render, tween, input and ui.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Canvas.h"

class Wood;

class EndGame : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> list;
    std::vector<Engine::Ref<Engine::Transform>> baseList;
    std::vector<Engine::Ref<Engine::Transform>> parentList;
    Engine::Ref<Engine::SceneObject> offset;
    Engine::Ref<Engine::SceneObject> endGame;
    Engine::Ref<Engine::SceneObject> endGameObject;
    Engine::Ref<Engine::Transform> table;
    Engine::Ref<Engine::Transform> tablePlaceTransform;
    float tablePositioningSpeed = 0.75f;
    Engine::Vector3 firstPos{0, 0, 0};
    Engine::Ref<Engine::Transform> firstParent;
    Engine::Ref<Engine::Transform> cameraParent;
    float mouseSensivity = 0;
    int32_t doneCount = 0;
    int32_t point = 0;
    bool pressed = false;
    bool done = false;

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;
    void OnTriggerEnd(Engine::Ref<Engine::Collider> other) override;

    void StartInput();
    void EndInput();
    void PointerDown();
    void PointerDrag(Engine::Vector2 delta);
    void CalculateDoneCount();

    // The points one painting workpiece earns for its carving and its paint.
    static int32_t PiecePoints(const Wood& wood);
    // min(point / placed + 65, 100); no placed piece counts as an average of 0.
    static int32_t Score(int32_t point, int32_t doneCount);

private:
    void Transfer();
    void Release();
    Engine::Ref<Engine::Canvas> canvas;
};
