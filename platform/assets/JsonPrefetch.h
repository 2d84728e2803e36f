// Parses the JSON files below some asset folders on background threads while the app starts, so the first scene
// load finds its templates and materials parsed; JsonFile::Read takes each document once. One at a time per
// process. Depends on AssetPaths, JsonFile and nlohmann-json.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

class JsonPrefetch {
public:
    // Starts parsing, in this order, each of `paths` that is a file and every *.json file below each that is a
    // folder (asset paths such as "scenes/main.scene.json", "templates") with up to `workers` threads. A path
    // that is missing is skipped.
    JsonPrefetch(const std::vector<std::string>& paths, int32_t workers);
    // Waits for the threads; documents nobody took are dropped.
    ~JsonPrefetch();
    JsonPrefetch(const JsonPrefetch&) = delete;
    JsonPrefetch& operator=(const JsonPrefetch&) = delete;

    // The running prefetch's document of `file` (a resolved asset file), waiting while a worker parses it;
    // nothing when no prefetch holds the file, a worker has not reached it yet (the caller reads it sooner
    // itself), it failed (the caller's own read says why) or it was taken.
    static std::optional<nlohmann::json> Take(const std::filesystem::path& file);
    // For a file whose caller reads only a part now and maybe the rest much later: the document when it is
    // parsed already (taken, as by Take), else nothing without waiting, and no worker parses it any more (one
    // that is at it drops it itself).
    static std::optional<nlohmann::json> Forgo(const std::filesystem::path& file);

private:
    enum class State : int32_t { Queued, Parsing, Done, Gone };
    struct Entry {
        std::string path; // as JsonFile::Read names it
        State state = State::Queued;
        bool forgone = false; // while Parsing: nobody takes the document
        std::optional<nlohmann::json> document;
    };

    void Work();

    std::vector<Entry> entries_;
    std::map<std::filesystem::path, size_t> index_;
    size_t next_ = 0;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable parsed_;
};

} // namespace Engine
