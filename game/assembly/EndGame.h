// The assembly table: when the first workpiece leaves the end volume the column is laid out on the
// table's slots and the player drags pieces onto bases; every release tries a base, and the level is
// won with a score or lost. Depends on game/flow (GameManager, UIManager), game/line (Wood,
// WoodManager), corekit/input (InputPanel) and platform physics, render, tween, input and ui.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"

class Wood;

class EndGame : public Engine::Component {
public:
    std::vector<Engine::Ref<Engine::SceneObject>> list;     // holders brought to the table, in column order
    std::vector<Engine::Ref<Engine::Transform>> baseList;   // authored bases; only their count is used (wins needed)
    std::vector<Engine::Ref<Engine::Transform>> parentList; // authored table slots; column piece i goes to slot i
    Engine::Ref<Engine::SceneObject> offset;                // the holder being dragged, empty when none is selected
    Engine::Ref<Engine::SceneObject> endGame;               // authored: made active when the phase begins
    Engine::Ref<Engine::SceneObject> endGameObject;     // authored: shown, sinks and tips over when the level is lost
    Engine::Ref<Engine::Transform> table;               // authored: after an odd level, placed pieces join it
    Engine::Ref<Engine::Transform> tablePlaceTransform; // authored: the table's final pose at a win
    float tablePositioningSpeed = 0.75f;                // a duration, not a speed: seconds of the move and the turn
    Engine::Vector3 firstPos{0, 0, 0};                  // where the selected holder was picked up
    Engine::Ref<Engine::Transform> firstParent;         // the selected holder's parent when picked up
    Engine::Ref<Engine::Transform> cameraParent;        // authored: the camera's parent in the table view
    float mouseSensivity = 0;                           // authored: scale of the dragging movement, divided by 100
    int32_t doneCount = 0;                              // pieces placed on bases since the phase began
    int32_t point = 0;                                  // sum of the points of the placed pieces
    bool pressed = false;                               // a release is being handled
    bool done = false;                                  // the release being handled has taken a base
    // Feel of the table, beyond the rules above.
    Engine::Ref<Engine::Transform> dragFloor; // authored: a dragged holder stays at or above its height; empty: none
    // authored: a box (its position and world scale) a dragged holder stays within across X and below its top,
    // so a piece let go beside every base is still over the table; empty: none
    Engine::Ref<Engine::Transform> dragBounds;
    Engine::Ref<Engine::ParticleSystem> snapEffect; // authored: moved onto a base and burst when a piece snaps onto it
    int32_t snapBurst = 28;                         // particles of one snap
    float snapPop = 0.3f;                           // how much a snapped piece swells before it settles, as a share
    Engine::Ref<Engine::SceneObject> winEffect;     // authored: made active at a win (the confetti)
    Engine::Color baseGlow{0.42f, 0.38f, 0.12f, 1}; // emission of the free base nearest the dragged piece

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
    void Snapped(Engine::Transform& piece, Engine::SceneObject& base);
    // Lights the free base nearest the dragged holder, or none.
    void LightNearestBase();
    // Keeps a dragged holder over the table: above dragFloor, within dragBounds.
    void BoundDrag(Engine::Transform& holder) const;
    // The free base nearest `holder` across the drag plane (world X and Y), or empty.
    static Engine::Ref<Engine::SceneObject> NearestFreeBase(const Engine::Transform& holder);
    Engine::Ref<Engine::Canvas> canvas_;        // the scene's first canvas, found on the first drag; scales the drags
    Engine::Ref<Engine::MeshRenderer> litBase_; // the marker that glows now
    // Set by the first exit from the end volume: later exits would add the listeners again and
    // restart the count. A new level loads a new table.
    bool transferred_ = false;
};
