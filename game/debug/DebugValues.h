// The game's rows in the on-screen value debugger: the level shown to the player, the column's
// forward speed and the number of pieces it carries, registered at the first frame and removed
// with the component; an empty controller shows zeros. Depends on corekit/gui (GUIDebugger) and game/flow, game/line.
#pragma once

#include <cstdint>
#include <vector>

#include "corekit/gui/GUIDebugger.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class GameManager;

class DebugValues : public Engine::Component {
public:
    Engine::Ref<CoreKit::GUIDebugger> debugger; // authored: the debugger the rows go to
    Engine::Ref<GameManager> game;              // authored: the controller whose level and pieces they show

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    // Forward speed in world units per second: speed.y is a step per physics step, used divided by 100.
    float ColumnSpeed() const;
    // The pieces of the column, or every registered piece while there is no column.
    int32_t PieceCount() const;

private:
    std::vector<int32_t> rows_;
};
