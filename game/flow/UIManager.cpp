#include "game/flow/UIManager.h"

#include "game/flow/GameManager.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void UIManager::Reflect(Fields& f) {
    f("levelText", levelText);
    f("levelCompleteText", levelCompleteText);
    f("levelFailText", levelFailText);
    f("point", point);
    f("generalPanels", generalPanels);
    f.Operation("RestartButton", [this] { RestartButton(); });
    f.Operation("WaitRoutine", [this] { StartRoutine("WaitRoutine", WaitRoutine()); });
    f.Operation<int32_t>("PanelActiveControls", [this](int32_t i) { PanelActiveControls(i); });
}

void UIManager::StartGameTexts(int32_t levelCount) {
    // The count starts at zero, so 0 reads "Level 1"; widening before adding 1 keeps the largest
    // int32_t from overflowing.
    const std::string n = std::to_string(static_cast<int64_t>(levelCount) + 1);
    levelText->text = "Level " + n;
    levelFailText->text = "Level " + n + " Failed";
    levelCompleteText->text = "Level " + n + " Completed";
    point->text = " ";
}

void UIManager::PanelActiveControls(int32_t panelCount) {
    for (auto& panel : generalPanels)
        panel->SetActive(false);
    if (panelCount < 0) return;
    generalPanels.at(static_cast<size_t>(panelCount))->SetActive(true);
}

void UIManager::RestartButton() {
    if (GameManager::Instance().levelCount % 2 != 0)
        world().LoadScene(0);
    else
        GameManager::Instance().SelectObjects();
}

Routine UIManager::WaitRoutine() {
    co_await WaitForSeconds{0.5f};
    GameManager::Instance().Initialize();
}
