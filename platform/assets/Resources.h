// Packed resources: files under the assets folder's resources/, loaded by their path
// inside it without extension. Per process, through AssetPaths. Depends on AssetPaths,
// TextResource, RegularFile and the log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/assets/TextResource.h"

namespace Engine {

class Resources {
public:
    static constexpr const char* Folder = "resources";
    static constexpr size_t MaxBytes = size_t{64} << 20;

    // "names/male" finds resources/names/male.txt (or male with any other extension; of several,
    // the first by file name). None when no such file exists. A path that is absolute or leads
    // out of resources/, also through a link, is refused with an error entry and gives none; so is a
    // file larger than MaxBytes or one that turned into a pipe or device since it was found.
    static std::optional<TextResource> Load(const std::string& path);
};

} // namespace Engine
