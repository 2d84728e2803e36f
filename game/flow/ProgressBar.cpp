/*
 * Polls the game controller each frame, shows the bar while both conveyor and table exist, and
 * feeds the slider from the conveyor's Z.
 */
#include "game/flow/ProgressBar.h"

#include <algorithm>

#include "game/assembly/EndGame.h"
#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void ProgressBar::Reflect(Fields& f) {
    f("slider", slider);
    f("bar", bar);
}

float ProgressBar::Progress(float startZ, float endZ, float z) {
    // Avoids dividing by zero or a negative span. Otherwise start 10, end 110 and Z 35 give 0.25.
    if (endZ <= startZ) return 1;
    return std::clamp((z - startZ) / (endZ - startZ), 0.0f, 1.0f);
}

void ProgressBar::OnFrame() {
    // The conveyor is destroyed when the column reaches the table; before the first touch it stands still.
    GameManager& gm = GameManager::Instance();
    WoodManager* conveyor = gm.woodManager.Get();
    EndGame* end = gm.endgame.Get();
    const bool running = conveyor && end;
    if (bar->activeSelf() != running) bar->SetActive(running);
    if (!running) return;
    const float z = conveyor->transform().position().z;
    // The start is fixed on the first frame with a run, whereas the end is read anew each frame.
    if (!started_) {
        started_ = true;
        startZ_ = z;
    }
    slider->SetValueWithoutNotify(Progress(startZ_, end->transform().position().z, z));
}
