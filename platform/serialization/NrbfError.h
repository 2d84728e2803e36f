// The failure of encoding a record to MS-NRBF or of decoding one from it: what was wrong and,
// when decoding, at which byte. Depends on the standard library.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class NrbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Engine
