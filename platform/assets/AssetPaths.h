// Where authored data lives: the assets folder, from WOODLINE_ASSETS, a run-time
// override or the build's source tree. Depends on the standard library.
#pragma once

#include <filesystem>
#include <string>

namespace Engine {

class AssetPaths {
public:
    static std::filesystem::path Root();
    static void SetRoot(const std::filesystem::path& root); // empty restores the default
    // `relative` under the root; a path that leaves the root is refused with std::invalid_argument.
    static std::filesystem::path Resolve(const std::string& relative);
};

} // namespace Engine
