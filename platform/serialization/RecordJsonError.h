// The failure of converting a record to or from JSON text: what was wrong and the JSON pointer of
// the field (and, for text that is not JSON, where it breaks). Depends on the standard library.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class RecordJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Engine
