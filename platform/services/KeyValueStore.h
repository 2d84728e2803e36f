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
// call throws. When the store cannot be opened or written (permissions, a
// lock, a full disk), changes are kept for the run, reads see them, and every
// later write tries again to save them all; the first failure of such a
// streak is logged. Only a file SQLite finds damaged or not a database is
// moved aside; any other file is left alone.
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

    // Opens (or reopens) the process-wide store at an explicit file, forgetting
    // unsaved changes. A damaged file is moved aside and a fresh one started.
    // Returns false, after logging, when the store cannot be opened now; later
    // calls try again.
    static bool Open(const std::filesystem::path& file);

    // Forgets the store and its unsaved changes (a warning says when there were
    // some); the next call reopens from the data folder.
    static void Close();
};

} // namespace Engine
