#include "platform/assets/AssetPaths.h"

#include <cstdlib>
#include <stdexcept>

namespace Engine {
namespace {
std::filesystem::path& Override() {
    static std::filesystem::path p;
    return p;
}
} // namespace

std::filesystem::path AssetPaths::Root() {
    if (!Override().empty()) return Override();
    if (const char* env = std::getenv("WOODLINE_ASSETS"); env && *env) return env;
    return WOODLINE_ASSETS_DIR;
}

void AssetPaths::SetRoot(const std::filesystem::path& root) { Override() = root; }

std::filesystem::path AssetPaths::Resolve(const std::string& relative) {
    std::filesystem::path rel(relative);
    if (rel.is_absolute()) throw std::invalid_argument("asset path must be relative to the assets folder: " + relative);
    std::filesystem::path norm = rel.lexically_normal();
    if (norm.empty() || *norm.begin() == "..")
        throw std::invalid_argument("asset path leaves the assets folder: " + relative);
    return Root() / norm;
}

} // namespace Engine
