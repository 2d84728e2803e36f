// Reads an authored JSON file of the assets folder with the limits every loader shares (size,
// nesting depth, numbers) and errors naming the file and the JSON pointer of the fault.
// Depends on AssetPaths, AssetError, RegularFile, JsonPrefetch (documents parsed ahead at start-up) and nlohmann-json.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

class JsonFile {
public:
    // Arrays and objects inside each other, the file's own value counting as one. The limit is checked
    // while parsing, so a deeper value is never built (copying or freeing one would recurse that deep).
    static constexpr size_t MaxDepth = 64;
    static constexpr size_t MaxBytes = size_t{64} << 20;

    // The file at `path` under the assets folder; throws AssetError, also for a pipe or device in its place.
    // A running JsonPrefetch's copy when it has one.
    static nlohmann::json Read(const std::string& path);
    // Read, always from the file itself.
    static nlohmann::json ReadFromDisk(const std::string& path);
    // The first element of the top-level "objects" array of the file at `path`, parsed without the rest of the
    // file: what a scene loader needs to make a template's root before it builds the template. Nothing when the
    // file cannot be read or is not JSON of that shape as far as the element (Read names the fault).
    static std::optional<nlohmann::json> ReadFirstObject(const std::string& path);
    // `text` as the contents of `file`; throws AssetError naming `file`.
    static nlohmann::json Parse(const std::string& text, const std::string& file);
    // The number as a float, or nothing when it is not a number or lies outside a float's range.
    static std::optional<float> Float(const nlohmann::json& v);
};

} // namespace Engine
