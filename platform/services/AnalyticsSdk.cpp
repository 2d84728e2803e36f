#include "platform/services/AnalyticsSdk.h"

#include <chrono>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/AppPaths.h"

namespace Engine {
namespace {

void Append(nlohmann::json line) {
    try {
        line["time"] =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::ofstream out(AnalyticsSdk::FilePath(), std::ios::app);
        if (!out) throw std::runtime_error("cannot open " + AnalyticsSdk::FilePath().string());
        out << line.dump() << '\n';
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + AnalyticsSdk::FilePath().string());
    } catch (const std::exception& e) {
        // Reports are best effort; the game goes on without them.
        Log::Warning(std::string("analytics report dropped: ") + e.what());
    }
}

} // namespace

// DataDir can throw, so Append calls this inside its try.
std::filesystem::path AnalyticsSdk::FilePath() { return AppPaths::DataDir() / "analytics.jsonl"; }

void AnalyticsSdk::GameStarted(std::string_view level) {
    Append({{"event", "game_started"}, {"level", std::string(level)}});
}

void AnalyticsSdk::GameFinished(bool levelComplete, float score, std::string_view level,
                                const std::map<std::string, std::string>& properties) {
    nlohmann::json line{{"event", "game_finished"},
                        {"completed", levelComplete},
                        {"level", std::string(level)},
                        {"properties", properties}};
    // JSON has no NaN or infinity; keep the line valid.
    line["score"] = std::isfinite(score) ? nlohmann::json(score) : nlohmann::json(nullptr);
    Append(std::move(line));
}

} // namespace Engine
