// BoolGUI: the value debugger row for a bool value, shown in its default text form.
// Depends on GenericGUI.
#pragma once

#include <cstdint>
#include <string>

#include "corekit/gui/GenericGUI.h"

namespace CoreKit {

class BoolGUI final : public GenericGUI<bool> {
public:
    using GenericGUI<bool>::GenericGUI;
};

} // namespace CoreKit
