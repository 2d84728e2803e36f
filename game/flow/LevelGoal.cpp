#include "game/flow/LevelGoal.h"

#include "platform/reflect/Fields.h"

void LevelGoal::Reflect(Engine::Fields& f) {
    f("goal", goal);
    f("swatch", swatch);
    f("tableHint", tableHint);
}
