// Vector3GUI: the value debugger row for a 3D vector, shown as "X:x Y:y Z:z" with a point as the
// decimal separator whatever the locale. Depends on GenericGUI and platform/core (Math).
#pragma once

#include <locale>
#include <string>

#include "corekit/gui/GenericGUI.h"
#include "platform/core/Math.h"

namespace CoreKit {

class Vector3GUI final : public GenericGUI<Engine::Vector3> {
public:
    using GenericGUI<Engine::Vector3>::GenericGUI;

    std::string GetValue() override {
        if (!GETValueEvent) return {};
        const Engine::Vector3 v = GETValueEvent();
        const std::locale& invariant = std::locale::classic();
        return "X:" + detail::ValueText(v.x, invariant) + " Y:" + detail::ValueText(v.y, invariant) +
               " Z:" + detail::ValueText(v.z, invariant);
    }
};

} // namespace CoreKit
