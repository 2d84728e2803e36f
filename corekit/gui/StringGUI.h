// StringGUI: the value debugger row for a std::string value, shown in its default text form.
// Depends on GenericGUI.
#pragma once

#include <cstdint>
#include <string>

#include "corekit/gui/GenericGUI.h"

namespace CoreKit {

class StringGUI final : public GenericGUI<std::string> {
public:
    using GenericGUI<std::string>::GenericGUI;
};

} // namespace CoreKit
