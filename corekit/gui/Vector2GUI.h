// Vector2GUI: the value debugger row for a 2D vector, shown as "X:x Y:y" with a point as the
// decimal separator whatever the locale. Depends on GenericGUI and platform/core (Math).
#pragma once

#include <locale>
#include <string>

#include "corekit/gui/GenericGUI.h"
#include "platform/core/Math.h"

namespace CoreKit {

class Vector2GUI final : public GenericGUI<Engine::Vector2> {
public:
    using GenericGUI<Engine::Vector2>::GenericGUI;

    std::string GetValue() override {
        if (!GETValueEvent) return {};
        const Engine::Vector2 v = GETValueEvent();
        const std::locale& invariant = std::locale::classic();
        return "X:" + detail::ValueText(v.x, invariant) + " Y:" + detail::ValueText(v.y, invariant);
    }
};

} // namespace CoreKit
