// The error a refused asset file raises: the file, the JSON pointer of the
// fault and what was expected there. Depends on the standard library.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class AssetError : public std::runtime_error {
public:
    AssetError(const std::string& file, const std::string& pointer, const std::string& problem)
        : std::runtime_error(file + ": " + (pointer.empty() ? "/" : pointer) + ": " + problem), file_(file),
          pointer_(pointer) {}
    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }

private:
    std::string file_;
    std::string pointer_;
};

} // namespace Engine
