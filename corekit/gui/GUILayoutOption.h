// One layout option of an immediate-GUI control: a fixed width or a fixed height in pixels,
// applied to the control's style when it is drawn. Depends on platform/ui (GuiStyle).
#pragma once

#include <cstdint>

#include "platform/ui/GuiStyle.h"

namespace CoreKit {

struct GUILayoutOption {
    enum class Kind : int32_t { FixedWidth, FixedHeight };
    Kind kind = Kind::FixedWidth;
    float value = 0;

    static GUILayoutOption Width(float pixels) { return {Kind::FixedWidth, pixels}; }
    static GUILayoutOption Height(float pixels) { return {Kind::FixedHeight, pixels}; }

    void ApplyTo(Engine::GuiStyle& style) const {
        if (kind == Kind::FixedWidth)
            style.fixedWidth = value;
        else
            style.fixedHeight = value;
    }
    friend bool operator==(const GUILayoutOption&, const GUILayoutOption&) = default;
};

} // namespace CoreKit
