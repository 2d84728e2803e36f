// The heads-up display: the level texts, exactly one HUD panel at a time, and
// the restart button that reloads the scene (carrying finished pieces after an
// even level). Depends on game/flow (GameManager), corekit/patterns and platform/ui.
#pragma once

#include <vector>

#include "corekit/patterns/MonoSingleton.h"
#include "platform/ui/TextLabel.h"

class UIManager : public CoreKit::MonoSingleton<UIManager> {
public:
    Engine::Ref<Engine::TextLabel> levelText;
    Engine::Ref<Engine::TextLabel> levelCompleteText;
    Engine::Ref<Engine::TextLabel> levelFailText;
    Engine::Ref<Engine::TextLabel> point;
    std::vector<Engine::Ref<Engine::SceneObject>> generalPanels;

    void Reflect(Engine::Fields& f) override;

    void StartGameTexts(int32_t levelCount);
    void PanelActiveControls(int32_t panelCount);
    void RestartButton();

private:
    Engine::Routine WaitRoutine();
};
