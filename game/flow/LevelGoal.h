// What a level asks of the player, shown by the HUD: a goal line at the start, the paint to take
// as a swatch, and a hint at the table. Sits on a level template's root beside Level.
// Depends on platform/core.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/Color.h"

class LevelGoal : public Engine::Component {
public:
    std::string goal;                 // the goal line at the start; empty for none
    Engine::Color swatch{0, 0, 0, 0}; // the colour to take; alpha 0 when colour does not matter
    std::string tableHint;            // one line at the table; empty for none

    void Reflect(Engine::Fields& f) override;
};
