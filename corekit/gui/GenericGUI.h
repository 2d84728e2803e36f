// GenericGUI<T>: a value debugger row that draws its label and the current value of its value
// function side by side, in a style made anew from the settings on every draw. Depends on IGUI,
// GUILayoutOption, GUIStyleSettings and platform/ui (Gui).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corekit/gui/GUILayoutOption.h"
#include "corekit/gui/GUIStyleSettings.h"
#include "corekit/gui/IGUI.h"
#include "corekit/gui/detail/ValueText.h"
#include "platform/ui/Gui.h"

namespace CoreKit {

template <class T> class GenericGUI : public IGUI {
public:
    using GetUpdatedValue = std::function<T()>;

    GenericGUI(std::string label, GetUpdatedValue getValueEvent, std::vector<GUILayoutOption> guiLayoutOptions,
               GUIStyleSettings skinSettings)
        : label(std::move(label)), guiLayoutOptions(std::move(guiLayoutOptions)), skinSettings(skinSettings),
          GETValueEvent(std::move(getValueEvent)) {}

    void DrawRow() final {
        Engine::Gui::BeginHorizontal();
        Engine::GuiStyle style = Engine::Gui::LabelStyle();
        style.fontSize = skinSettings.fontSize;
        style.margin = skinSettings.margin;
        style.border = skinSettings.border;
        style.overflow = skinSettings.overflow;
        style.padding = skinSettings.padding;
        for (const GUILayoutOption& option : guiLayoutOptions)
            option.ApplyTo(style);
        Engine::Gui::Label(label, style);
        Engine::Gui::Label(GetValue(), style);
        Engine::Gui::EndHorizontal();
    }

    // The value's text. A row without a value function has nothing to show and draws an empty value.
    virtual std::string GetValue() {
        if (!GETValueEvent) return {};
        return detail::ValueText<T>(GETValueEvent());
    }

protected:
    const std::string label;
    const std::vector<GUILayoutOption> guiLayoutOptions;
    const GUIStyleSettings skinSettings;
    const GetUpdatedValue GETValueEvent;
};

} // namespace CoreKit
