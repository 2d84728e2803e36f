// A short swell of a snapped piece: its scale grows by `amount` and eases back over `duration`
// seconds of game time, then the component removes itself. Added at run time by EndGame.
// Depends on platform/core.
#pragma once

#include "platform/core/Component.h"

class SnapPop : public Engine::Component {
public:
    float duration = 0.28f; // seconds of game time
    float amount = 0.3f;    // the largest swell, as a share of the scale
    float elapsed = 0;

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Engine::Vector3 rest_{1, 1, 1};
};
