// The analytics SDK, per process: game started and game finished reports appended
// as JSON lines to analytics.jsonl in the app data folder. No failure of it reaches
// the caller. Depends on AppPaths, the engine log and nlohmann-json.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Engine {

class AnalyticsSdk {
public:
    static void GameStarted(std::string_view level);
    static void GameFinished(bool levelComplete, float score, std::string_view level,
                             const std::map<std::string, std::string>& properties = {});
    static std::filesystem::path FilePath();
};

} // namespace Engine
