#include "game/debug/DebugManager.h"

#include <algorithm>
#include <cctype>

#include "game/debug/detail/DebugFormat.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"
#include "platform/services/KeyValueStore.h"

using namespace Engine;

void DebugManager::Reflect(Fields& f) {
    f("debugPanel", debugPanel);
    f("lastActionText", lastActionText);
    f("gizmosText", gizmosText);
    f("gizmosVisibility", gizmosVisibility);
    f("onGizmosVisibilityChange", onGizmosVisibilityChange);
    f("gizmoObjects", gizmoObjects);
    f("onDataReset", onDataReset);
    f("timeScaleText", timeScaleText);
    f("timeScaleSlider", timeScaleSlider);
    f("levelNameText", levelNameText);
    f.Operation("OpenDebugMenu", [this] { OpenDebugMenu(); });
    f.Operation("CloseDebugMenu", [this] { CloseDebugMenu(); });
    f.Operation("ToggleGizmosVisibility", [this] { ToggleGizmosVisibility(); });
    f.Operation<bool>("ChangeGizmoVisibility", [this](bool v) { ChangeGizmoVisibility(v); });
    f.Operation<bool>("ChangeTimeScaleInteractivity", [this](bool v) { ChangeTimeScaleInteractivity(v); });
    f.Operation<float>("OnTimeScaleValueChanged", [this](float v) { OnTimeScaleValueChanged(v); });
    f.Operation("ResetTimeScale", [this] { ResetTimeScale(); });
    f.Operation("ResetSavedData", [this] { ResetSavedData(); });
    f.Operation<std::string>("SetCurrentLevelName", [this](const std::string& s) { SetCurrentLevelName(s); });
}

void DebugManager::OpenDebugMenu() {
    debugPanel->SetActive(true);
    // Set again from the stored state, which also reaches objects added to the list since the last
    // toggle.
    ChangeGizmoVisibility(gizmosVisibility == DebugState::On);
    ChangeTimeScaleInteractivity(true);
    UpdateLastActionText("Debug Panel Opened");
}

void DebugManager::CloseDebugMenu() {
    debugPanel->SetActive(false);
    ChangeTimeScaleInteractivity(false);
    UpdateLastActionText("Debug Panel Closed");
}

// The state flips first because label, event and objects all take the new value: from the default
// Off, the first call shows ON, sends On and activates the objects. Listeners run before the
// objects change.
void DebugManager::ToggleGizmosVisibility() {
    gizmosVisibility = gizmosVisibility == DebugState::On ? DebugState::Off : DebugState::On;
    std::string upper = DebugStateName(gizmosVisibility);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    gizmosText->text = "Gizmos\n" + upper;
    onGizmosVisibilityChange.Invoke(gizmosVisibility);
    ChangeGizmoVisibility(gizmosVisibility == DebugState::On);
    UpdateLastActionText(std::string("Toggle Gizmos Visibility to <b>") + DebugStateName(gizmosVisibility) + "</b>");
}

// Leaves gizmosVisibility alone, so a direct call holds until the next opening or toggle.
// References that yield null are skipped.
void DebugManager::ChangeGizmoVisibility(bool visibility) {
    for (auto& gizmo : gizmoObjects) {
        if (SceneObject* o = gizmo.Get()) o->SetActive(visibility);
    }
}

void DebugManager::ChangeTimeScaleInteractivity(bool interactable) {
    Slider* slider = timeScaleSlider.Get();
    if (!slider) return;
    slider->interactable = interactable;
    if (interactable)
        slider->onValueChanged.AddListener(*this, &DebugManager::OnTimeScaleValueChanged);
    else
        slider->onValueChanged.RemoveListener(*this, &DebugManager::OnTimeScaleValueChanged);
}

void DebugManager::OnTimeScaleValueChanged(float value) {
    // A negative value becomes 0, which stops scaled time. 0.25 is set unchanged but shown as 0.3,
    // since the text rounds halves away from zero.
    const float v = std::max(value, 0.0f);
    Time::SetTimeScale(v);
    timeScaleText->text = "Current Time Scale : " + DebugFormat::OneDecimal(v);
    UpdateLastActionText("Time Scale set to : " + DebugFormat::OneDecimal(v));
}

void DebugManager::ResetTimeScale() {
    Time::SetTimeScale(1);
    // The texts are written after this, so the reset report stays even if the slider's listener
    // has reported in between.
    timeScaleSlider->SetValue(1);
    timeScaleText->text = "Current Time Scale : 1.0";
    UpdateLastActionText("Time Scale reset to : 1.0");
}

void DebugManager::ResetSavedData() {
    // Wipes the whole store, level counter included, before the event, so that listeners no longer
    // find old values.
    KeyValueStore::DeleteAll();
    onDataReset.Invoke();
    UpdateLastActionText("Reset saved data");
}

void DebugManager::SetCurrentLevelName(const std::string& levelName) { levelNameText->text = levelName; }

void DebugManager::UpdateLastActionText(const std::string& lastAction) {
    if (TextLabel* label = lastActionText.Get()) label->text = "Last Action\n" + lastAction;
}
