// IntGUI: the value debugger row for a int32_t value, shown in its default text form.
// Depends on GenericGUI.
#pragma once

#include <cstdint>
#include <string>

#include "corekit/gui/GenericGUI.h"

namespace CoreKit {

class IntGUI final : public GenericGUI<int32_t> {
public:
    using GenericGUI<int32_t>::GenericGUI;
};

} // namespace CoreKit
