// The win's confetti over the HUD: each time its object becomes active two cannons at the screen's
// lower corners shoot paper pieces up and inwards, in front of the win panel, in the level's colours
// (the goal's swatch and the paints that score), then the pieces flutter down and go.
// Depends on game/flow (GameManager, LevelGoal), game/line (Wood) and platform/ui.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/Color.h"

class Confetti : public Engine::Component {
public:
    int32_t count = 90;                // pieces of one burst
    Engine::Vector2 pieceSize{30, 16}; // canvas units
    Engine::Vector2 speed{2200, 3400}; // launch speed range, canvas units per second
    float gravity = 1500;              // canvas units per second squared
    float drag = 2.4f;                 // share of the speed lost per second, so pieces flutter rather than fall
    float lifetime = 3.2f;             // seconds of real time a burst lasts
    int32_t seed = 7;                  // its own draws (and the level counter), so a celebration changes no game random
    std::vector<Engine::Color> colors{ // after the level's own colours, until there are `minColors`
                                      {1, 0.8f, 0.2f, 1},
                                      {1, 1, 1, 1},
                                      {0.96f, 0.45f, 0.5f, 1},
                                      {0.35f, 0.7f, 0.95f, 1}};
    int32_t minColors = 4;
    float elapsed = 0;

    void Reflect(Engine::Fields& f) override;
    void OnActivate() override;
    void OnFrame() override;

    // The level's colours first (the goal's swatch, then each paint that scores), then `fallback` until
    // there are `minimum`; no colour twice.
    static std::vector<Engine::Color> LevelColours(const std::vector<Engine::Color>& fallback, int32_t minimum);

private:
    struct Piece {
        Engine::Vector2 position, velocity;
        float phase = 0, spin = 0; // the paper's flip: its width follows |cos(phase)|
    };
    void Place();
    float Random01();
    std::vector<Piece> pieces_;
    std::vector<Engine::Ref<Engine::SceneObject>> objects_;
    uint32_t rng_ = 0;
};
