// Turns its object about the vertical at a steady rate of game time: the
// simplest proof that frames and game time advance. Depends on platform/core.
#pragma once

#include "platform/core/World.h"

class Spinner : public Engine::Component {
public:
    float degreesPerSecond = 90;

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;
};
