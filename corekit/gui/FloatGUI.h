// FloatGUI: the value debugger row for a float value, shown in its default text form.
// Depends on GenericGUI.
#pragma once

#include <cstdint>
#include <string>

#include "corekit/gui/GenericGUI.h"

namespace CoreKit {

class FloatGUI final : public GenericGUI<float> {
public:
    using GenericGUI<float>::GenericGUI;
};

} // namespace CoreKit
