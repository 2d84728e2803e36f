// The heads-up display: the level texts, exactly one HUD panel at a time, and
// the restart button that reloads the scene (carrying finished pieces after an
// even level). Depends on game/flow (GameManager), corekit/patterns and platform/ui.
#pragma once

#include <vector>

#include "corekit/patterns/MonoSingleton.h"
#include "platform/ui/TextLabel.h"

class UIManager : public CoreKit::MonoSingleton<UIManager> {
public:
    // Indices into generalPanels, as the scene authors the panels.
    static constexpr int32_t InGamePanel = 0; // from the first touch until the level ends
    static constexpr int32_t WinPanel = 1;
    static constexpr int32_t LosePanel = 2;
    static constexpr int32_t StartPanel = 3; // from the scene load until the first touch
    static constexpr int32_t NoPanel = -1;   // any negative index hides them all

    Engine::Ref<Engine::TextLabel> levelText;                    // "Level n"
    Engine::Ref<Engine::TextLabel> levelCompleteText;            // the win panel's caption
    Engine::Ref<Engine::TextLabel> levelFailText;                // the lose panel's caption
    Engine::Ref<Engine::TextLabel> point;                        // the score read-out, "%85" after a win
    std::vector<Engine::Ref<Engine::SceneObject>> generalPanels; // the HUD panels, by the indices above

    void Reflect(Engine::Fields& f) override;

    void StartGameTexts(int32_t levelCount);
    // Shows generalPanels[panelCount] (one of the indices above) and hides every other panel.
    void PanelActiveControls(int32_t panelCount);
    void RestartButton();

private:
    Engine::Routine WaitRoutine();
};
