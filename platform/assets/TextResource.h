// The text of a resource file as Resources hands it out: its name (the file name without
// extension) and its contents. Depends on the standard library.
#pragma once

#include <string>

namespace Engine {

struct TextResource {
    std::string name;
    std::string text; // the file's bytes, less a leading UTF-8 byte-order mark
};

} // namespace Engine
