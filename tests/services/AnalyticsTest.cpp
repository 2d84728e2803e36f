#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AppPaths.h"
#include "platform/services/Haptics.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(ServicesAnalytics, ReportsAppendOneJsonLineEach) {
    ScratchDir dir;
    AppPaths::SetDataDirOverride(dir.Path());
    AnalyticsSdk::GameStarted("1");
    AnalyticsSdk::GameFinished(true, 0.0f, "1");
    AnalyticsSdk::GameFinished(false, 42.5f, "10", {{"reason", "pieces ran out"}});
    auto lines = Lines(dir / "analytics.jsonl");
    // Stops the test on a wrong count, since the checks below index three lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "game_started");
    EXPECT_EQ(lines[0]["level"], "1");
    EXPECT_EQ(lines[1]["event"], "game_finished");
    EXPECT_EQ(lines[1]["completed"], true);
    EXPECT_EQ(lines[1]["score"], 0.0);
    EXPECT_EQ(lines[2]["level"], "10");
    EXPECT_EQ(lines[2]["score"], 42.5);
    EXPECT_EQ(lines[2]["properties"]["reason"], "pieces ran out");
    AppPaths::SetDataDirOverride({});
}

TEST(ServicesAnalytics, AFailureNeverReachesTheCaller) {
    ScratchDir dir;
    // A folder where the report file should be makes every append fail.
    std::filesystem::create_directories(dir / "analytics.jsonl");
    AppPaths::SetDataDirOverride(dir.Path());
    // Emptied first, so the warning found below must come from these calls.
    Log::Clear();
    EXPECT_NO_THROW(AnalyticsSdk::GameStarted("3"));
    EXPECT_NO_THROW(AnalyticsSdk::GameFinished(true, NAN, "3"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "analytics report dropped"));
    AppPaths::SetDataDirOverride({});
}

TEST(ServicesHaptics, TapsAreCountedWithOrWithoutADevice) {
    // The count is shared by the process, so it starts from zero here.
    Haptics::ResetCount();
    Haptics::LightTap();
    Haptics::LightTap();
    EXPECT_EQ(Haptics::TapCount(), 2u);
}

} // namespace
