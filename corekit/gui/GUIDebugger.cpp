#include "corekit/gui/GUIDebugger.h"

#include "platform/input/Input.h"
#include "platform/ui/Gui.h"

using namespace Engine;

namespace CoreKit {

void GUIDebugger::Reflect(Fields& f) { f("isOpened", isOpened); }

void GUIDebugger::OnCreate() {
    guiDebugSettings = GUIDebugSettings::Load();
    // Add hands these options to each new row, so rows added before this runs get an empty list.
    guiLayoutOptions = {GUILayoutOption::Height(guiDebugSettings.guiItemHeight),
                        GUILayoutOption::Width(guiDebugSettings.guiItemWidth)};
}

void GUIDebugger::OnImmediateGui() {
    // A null texture is the engine's plain black square.
    if (Gui::Button(ButtonRect(static_cast<float>(Input::screenWidth())), nullptr)) isOpened = !isOpened;
    if (!isOpened) return;
    for (auto& [index, row] : debugValues_)
        row->DrawRow();
}

void GUIDebugger::Remove(int32_t index) { debugValues_.erase(index); }

void GUIDebugger::Clear() {
    debugValues_.clear();
    isOpened = false;
}

} // namespace CoreKit
