// The debug panel's controller, called only by its controls: opens and closes it, toggles the gizmo
// objects, sets the time scale from a slider, wipes the key-value store, reports each action.
// Depends on DebugState, platform/core, platform/ui (Slider, TextLabel) and platform/services.
#pragma once

#include <string>
#include <vector>

#include "game/debug/DebugState.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"

class DebugManager : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> debugPanel;   // shown by opening, hidden by closing
    Engine::Ref<Engine::TextLabel> lastActionText; // may be missing: reports are then dropped
    Engine::Ref<Engine::TextLabel> gizmosText;     // "Gizmos\nON" or "Gizmos\nOFF"
    DebugState gizmosVisibility = DebugState::Off;
    Engine::Event<DebugState> onGizmosVisibilityChange;         // the new state, on every toggle
    std::vector<Engine::Ref<Engine::SceneObject>> gizmoObjects; // their active flag follows the gizmo state
    Engine::Event<> onDataReset;                                // after the store was wiped
    Engine::Ref<Engine::TextLabel> timeScaleText;
    Engine::Ref<Engine::Slider> timeScaleSlider; // sets the time scale while the panel is open
    Engine::Ref<Engine::TextLabel> levelNameText;

    void Reflect(Engine::Fields& f) override;

    void OpenDebugMenu();
    void CloseDebugMenu();
    void ToggleGizmosVisibility();
    void ChangeGizmoVisibility(bool visibility);
    void ChangeTimeScaleInteractivity(bool interactable);
    void OnTimeScaleValueChanged(float value);
    void ResetTimeScale();
    void ResetSavedData();
    void SetCurrentLevelName(const std::string& levelName);

private:
    void UpdateLastActionText(const std::string& lastAction);
};
