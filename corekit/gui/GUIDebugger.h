// The on-screen value debugger: a scene singleton with a black toggle button in the top-right corner
// and, while open, one immediate-GUI row per value, kept by the index its Add call hands back.
// Depends on the row classes, GUIDebugSettings, corekit/patterns (MonoSingleton) and platform/ui.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corekit/gui/BoolGUI.h"
#include "corekit/gui/FloatGUI.h"
#include "corekit/gui/GUIDebugSettings.h"
#include "corekit/gui/GUILayoutOption.h"
#include "corekit/gui/GenericGUI.h"
#include "corekit/gui/IGUI.h"
#include "corekit/gui/IntGUI.h"
#include "corekit/gui/StringGUI.h"
#include "corekit/gui/Vector2GUI.h"
#include "corekit/gui/Vector3GUI.h"
#include "corekit/patterns/MonoSingleton.h"

namespace CoreKit {

class GUIDebugger : public MonoSingleton<GUIDebugger> {
public:
    static constexpr float Size = 63; // side of the toggle button in screen pixels

    GUIDebugSettings guiDebugSettings;
    std::vector<GUILayoutOption> guiLayoutOptions;
    bool isOpened = false;
    int32_t lastIndex = 0;

    void Reflect(Engine::Fields& f) override;
    void OnCreate() override;
    void OnImmediateGui() override;

    void AddString(const std::string& label, StringGUI::GetUpdatedValue value, int32_t& index) {
        Add<StringGUI>(label, std::move(value), index);
    }
    void AddBool(const std::string& label, BoolGUI::GetUpdatedValue value, int32_t& index) {
        Add<BoolGUI>(label, std::move(value), index);
    }
    void AddInt(const std::string& label, IntGUI::GetUpdatedValue value, int32_t& index) {
        Add<IntGUI>(label, std::move(value), index);
    }
    void AddFloat(const std::string& label, FloatGUI::GetUpdatedValue value, int32_t& index) {
        Add<FloatGUI>(label, std::move(value), index);
    }
    void AddVector2(const std::string& label, Vector2GUI::GetUpdatedValue value, int32_t& index) {
        Add<Vector2GUI>(label, std::move(value), index);
    }
    void AddVector3(const std::string& label, Vector3GUI::GetUpdatedValue value, int32_t& index) {
        Add<Vector3GUI>(label, std::move(value), index);
    }
    template <class T>
    void AddCustom(const std::string& label, typename GenericGUI<T>::GetUpdatedValue value, int32_t& index) {
        Add<GenericGUI<T>>(label, std::move(value), index);
    }

    // An index that holds no row is ignored.
    void Remove(int32_t index);
    // Removes every row and closes the list; indices keep counting.
    void Clear();

    size_t RowCount() const { return debugValues_.size(); }
    bool HasRow(int32_t index) const { return debugValues_.count(index) != 0; }
    // Where the toggle button sits on a screen of that width.
    static Engine::GuiRect ButtonRect(float screenWidth) { return {screenWidth - Size, 0, Size, Size}; }

private:
    template <class Row, class Fn> void Add(const std::string& label, Fn value, int32_t& index) {
        index = lastIndex++;
        debugValues_[index] =
            std::make_unique<Row>(label, std::move(value), guiLayoutOptions, guiDebugSettings.guiStyle);
    }

    // Indices only grow, so the map's order is the order of adding.
    std::map<int32_t, std::unique_ptr<IGUI>> debugValues_;
};

} // namespace CoreKit
