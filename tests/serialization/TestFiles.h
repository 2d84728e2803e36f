// Reading the vectors and other test files whole. Depends on the standard library.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Engine {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string VectorFile(const std::string& name) {
    return ReadWholeFile(std::string(WOODLINE_NRBF_VECTORS) + "/" + name);
}

} // namespace Engine
