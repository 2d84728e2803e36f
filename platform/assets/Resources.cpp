#include "platform/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/assets/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/RegularFile.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

std::optional<TextResource> Refuse(const std::string& path, const std::string& why) {
    Log::Error("Resources: refused '" + path + "': " + why);
    return std::nullopt;
}

// Lexically and after following links, `inner` lies inside `outer`.
bool Inside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec) return false;
    // Compares whole path components, so "resources2" does not count as inside "resources". All of
    // outer must match the start of inner.
    auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

} // namespace

std::optional<TextResource> Resources::Load(const std::string& path) {
    const fs::path rel(path);
    if (path.empty()) return Refuse(path, "empty path");
    if (rel.is_absolute()) return Refuse(path, "the path must be relative to assets/resources");
    const fs::path norm = rel.lexically_normal();
    if (norm.empty() || *norm.begin() == "..") return Refuse(path, "the path leaves assets/resources");
    if (!norm.has_filename() || norm.filename() == ".") return Refuse(path, "the path names no file");

    const fs::path root = AssetPaths::Root() / Folder;
    const fs::path dir = (root / norm).parent_path();
    const fs::path stem = norm.filename();
    std::error_code ec;
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().stem() == stem && it->is_regular_file(ec)) matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    const fs::path& file = matches.front();
    if (!Inside(file, root)) return Refuse(path, "the file leads out of assets/resources");

    std::string text;
    try {
        text = RegularFile::Read(file, MaxBytes);
    } catch (const RegularFileError& e) {
        return Refuse(path, e.what());
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return TextResource{stem.string(), std::move(text)};
}

} // namespace Engine
