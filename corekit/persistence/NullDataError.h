// The failure of saving no record at all ("Data cannot be null"). Depends on the standard library.
#pragma once

#include <stdexcept>

namespace CoreKit {

class NullDataError : public std::invalid_argument {
public:
    NullDataError() : std::invalid_argument("Data cannot be null") {}
};

} // namespace CoreKit
