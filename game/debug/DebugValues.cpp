#include "game/debug/DebugValues.h"

#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void DebugValues::Reflect(Fields& f) {
    f("debugger", debugger);
    f("game", game);
}

void DebugValues::OnFirstFrame() {
    CoreKit::GUIDebugger* d = debugger.Get();
    if (!d) return;
    int32_t index = 0;
    // The rows go before this component does, so they may hold it.
    d->AddInt(
        "Level", [this] { return game ? game->levelCount + 1 : 0; }, index);
    rows_.push_back(index);
    d->AddFloat(
        "Speed", [this] { return ColumnSpeed(); }, index);
    rows_.push_back(index);
    d->AddInt(
        "Pieces", [this] { return PieceCount(); }, index);
    rows_.push_back(index);
}

void DebugValues::OnDestroyed() {
    // The rows call into this scene's controllers; they go when the scene does.
    if (CoreKit::GUIDebugger* d = debugger.Get()) {
        for (int32_t index : rows_)
            d->Remove(index);
    }
    rows_.clear();
}

float DebugValues::ColumnSpeed() const {
    WoodManager* conveyor = game ? game->woodManager.Get() : nullptr;
    if (!conveyor) return 0; // at the table the conveyor is gone
    return conveyor->speed.y / 100.0f / Time::fixedDeltaTime();
}

int32_t DebugValues::PieceCount() const {
    // The column once the run has collected it; before that, and at the table, every registered piece.
    if (!game) return 0;
    WoodManager* conveyor = game->woodManager.Get();
    if (conveyor && !conveyor->timbers.empty()) return static_cast<int32_t>(conveyor->timbers.size());
    return static_cast<int32_t>(game->woods.size());
}
