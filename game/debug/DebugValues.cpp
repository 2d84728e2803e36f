#include "game/debug/DebugValues.h"

#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void DebugValues::Reflect(Fields& f) { f("debugger", debugger); }

void DebugValues::OnFirstFrame() {
    CoreKit::GUIDebugger* d = debugger.Get();
    if (!d) return;
    int32_t index = 0;
    d->AddInt("Level", [] { return GameManager::Instance().levelCount + 1; }, index);
    rows_.push_back(index);
    d->AddFloat("Speed", &DebugValues::ColumnSpeed, index);
    rows_.push_back(index);
    d->AddInt("Pieces", &DebugValues::PieceCount, index);
    rows_.push_back(index);
}

void DebugValues::OnDestroyed() {
    // The rows call into this scene's controllers; they go when the scene does.
    if (CoreKit::GUIDebugger* d = debugger.Get()) {
        for (int32_t index : rows_) d->Remove(index);
    }
    rows_.clear();
}

float DebugValues::ColumnSpeed() {
    WoodManager* conveyor = GameManager::Instance().woodManager.Get();
    if (!conveyor) return 0; // at the table the conveyor is gone
    return conveyor->speed.y / 100.0f / Time::fixedDeltaTime();
}

int32_t DebugValues::PieceCount() {
    GameManager& gm = GameManager::Instance();
    if (WoodManager* conveyor = gm.woodManager.Get()) return static_cast<int32_t>(conveyor->timbers.size());
    return static_cast<int32_t>(gm.woods.size());
}
