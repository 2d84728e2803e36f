// The game's only contact with the analytics SDK: each report forwarded at
// once, nothing comes back. Depends on platform/services.
#pragma once

#include <cstdint>
#include <string>

class Analytics {
public:
    static void SendLevelStart(const std::string& level = {});
    static void SendLevelComplete(const std::string& level = {}, int32_t score = 0, bool levelComplete = true);
    static void SendLevelComplete(const std::string& level, float score, bool levelComplete = true);
};
