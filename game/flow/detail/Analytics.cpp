/*
 * Forwards level starts and results to the SDK and keeps no state; both completion overloads end
 * in the same GameFinished call.
 */
#include "game/flow/detail/Analytics.h"

#include "platform/services/AnalyticsSdk.h"

void Analytics::SendLevelStart(const std::string& level) { Engine::AnalyticsSdk::GameStarted(level); }

void Analytics::SendLevelComplete(const std::string& level, int32_t score, bool levelComplete) {
    // A float holds every whole score exactly up to 16,777,216; larger ones may be rounded.
    Engine::AnalyticsSdk::GameFinished(levelComplete, static_cast<float>(score), level);
}

void Analytics::SendLevelComplete(const std::string& level, float score, bool levelComplete) {
    Engine::AnalyticsSdk::GameFinished(levelComplete, score, level);
}
