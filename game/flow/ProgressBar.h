// The run's progress at the top of the HUD: how far the conveyor has come from where the run started
// towards the level's end volume, 0 to 1, shown only while the conveyor runs (hidden at the table).
// Depends on game/flow (GameManager), game/line (WoodManager), game/assembly (EndGame) and platform/ui.
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/Slider.h"

class ProgressBar : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> slider;   // authored: its value is the progress, 0 to 1
    Engine::Ref<Engine::SceneObject> bar; // authored: the visible bar, a child, hidden when there is no run

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;

    // The share of the way from startZ to endZ that z has covered, within [0, 1].
    static float Progress(float startZ, float endZ, float z);

private:
    bool started_ = false; // startZ_ holds the conveyor's Z when this bar first saw it
    float startZ_ = 0;
};
