// The win panel's payoff: the score counts up from 0 to the level's score in the score label, and one
// to three stars light as the count passes their thresholds, each with a short swell. Restarts each
// time its object becomes active. Depends on game/flow (GameManager) and platform/ui.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

class ScoreCountUp : public Engine::Component {
public:
    Engine::Ref<Engine::TextLabel> label;          // authored: the score read-out, "%" followed by the count
    std::vector<Engine::Ref<Engine::Image>> stars; // authored: left to right
    std::vector<int32_t> thresholds{0, 80, 95};    // the score at which each star lights; a win earns the first
    Engine::Color litColor{1, 0.8f, 0.2f, 1};
    Engine::Color unlitColor{0.35f, 0.3f, 0.26f, 0.8f};
    float duration = 1.2f; // seconds of real time from 0 to the score
    float swell = 0.35f;   // how much a star grows as it lights, as a share of its size
    float elapsed = 0;
    int32_t shown = 0; // the count the label shows now

    void Reflect(Engine::Fields& f) override;
    void OnActivate() override;
    void OnFrame() override;

    // How many stars a score earns.
    static int32_t Stars(int32_t score, const std::vector<int32_t>& thresholds);
    // The count after `elapsed` of `duration` seconds towards `score`: fast at first, settling on it.
    static int32_t Count(int32_t score, float elapsed, float duration);

private:
    void Show();
    std::vector<Engine::Vector2> sizes_; // the stars' authored sizes
    std::vector<float> litAt_;           // when each star lit, in `elapsed` seconds; negative while unlit
};
