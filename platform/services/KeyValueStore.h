// The persistent key-value store for int, float and string settings: one
// database file, process-wide, opened lazily in AppPaths::DataDir().
// Depends on SQLite, AppPaths and the engine log.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Every write is committed and synced before the call returns. Reads of a
// missing key, or of a key stored with another type, give the default. No
// call throws: storage errors are logged and the call does nothing.
class KeyValueStore {
public:
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string defaultValue = "");
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Opens (or reopens) the process-wide store at an explicit file. A file
    // that is not a usable store is moved aside and a fresh one started.
    // Returns false, after logging, when no store could be opened.
    static bool Open(const std::filesystem::path& file);

    // The next call reopens from the data folder.
    static void Close();
};

} // namespace Engine
