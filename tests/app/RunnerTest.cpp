#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/core/Log.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int exitCode;
    std::string out;
};

// Runs the game binary with arguments; stdout is captured, stderr folded in.
Result RunGame(const std::string& args, const std::string& env = {}) {
    std::string cmd = env + std::string(WOODLINE_EXE) + " " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        out.append(buf.data(), n);
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {}
    void TearDown() override { fs::remove_all(dataDir); }
    Engine::ScratchDir dataDir{"woodline-runner"};
};

TEST_F(Runner, PrintsOneJsonLineWithWhatRan) {
    Result r = RunGame("--headless --frames 120 --seed 5 --data-dir " + dataDir.String());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["frames"], 120);
    EXPECT_EQ(j["fixedSteps"], 100); // 2 s at 0.02 s
    EXPECT_NEAR(j["gameTime"].get<double>(), 2.0, 1e-9);
    EXPECT_GE(j["wallTime"].get<double>(), 0.0);
    // The state hash of the bot's lines, the same for the same run.
    ASSERT_TRUE(j.contains("hash")) << r.out;
    EXPECT_EQ(j["hash"].get<std::string>().size(), 16u);
    Result again = RunGame("--headless --frames 120 --seed 5 --data-dir " + (dataDir / "again").string());
    ASSERT_EQ(again.exitCode, 0) << again.out;
    EXPECT_EQ(nlohmann::json::parse(again.out)["hash"], j["hash"]);
}

// A window runs on real time; its recording keeps each frame's step, so a headless replay (to the
// recording's end by itself) ends in the same state as the window did.
TEST_F(Runner, AWindowedRecordingReplaysHeadlessToTheRecordedState) {
    const std::string rec = (dataDir / "window.rec").string();
    // The offscreen video driver gives a window with no display; the driver's own leaks are not ours.
    const std::string offscreen =
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 ";
    Result windowed =
        RunGame("--frames 90 --seed 3 --record " + rec + " --data-dir " + (dataDir / "w").string(), offscreen);
    ASSERT_EQ(windowed.exitCode, 0) << windowed.out;
    Result replayed = RunGame("--headless --seed 3 --replay " + rec + " --data-dir " + (dataDir / "r").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.out;
    const auto w = nlohmann::json::parse(windowed.out.substr(windowed.out.rfind("{\"")));
    const auto r = nlohmann::json::parse(replayed.out);
    EXPECT_EQ(r["frames"], 90);
    for (const char* key : {"frames", "fixedSteps", "gameTime", "hash"})
        EXPECT_EQ(r[key], w[key]) << key;
}

// With no display the game says it runs headless, and the built-in player never plays in the
// player's own saves unless it is given a data folder.
TEST_F(Runner, NoDisplayIsSaidAndTheBotKeepsOutOfThePlayersSaves) {
    const std::string env =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME=" + (dataDir / "home").string() +
        " XDG_CACHE_HOME=" + (dataDir / "cache").string() + " ";
    Result plain = RunGame("--frames 5", env);
    ASSERT_EQ(plain.exitCode, 0) << plain.out;
    EXPECT_NE(plain.out.find("woodline: no display"), std::string::npos) << plain.out;
    fs::remove_all(dataDir / "home");

    Result bot = RunGame("--autoplay --levels 1 --seed 2", env);
    ASSERT_EQ(bot.exitCode, 0) << bot.out;
    EXPECT_NE(bot.out.find("\"won\":true"), std::string::npos) << bot.out;
    EXPECT_FALSE(fs::exists(dataDir / "home" / "woodline" / "keyvalues.sqlite"));
}

TEST_F(Runner, TheBotStartsAtTheLevelAskedFor) {
    Result r = RunGame("--autoplay --headless --levels 1 --from-level 3 --seed 2 --data-dir " + dataDir.String());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"level\":3,"), std::string::npos) << r.out;
}

TEST_F(Runner, BadCommandLinesExitWithTwo) {
    for (const char* args :
         {"--bogus", "--frames abc", "--frames 0", "--seed -1", "--frames", "--window 0x960", "--window 540",
          "--window 540x960x2", "--window 99999x960", "--from-level 3", "--autoplay --from-level 0"}) {
        Result r = RunGame(args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.out;
        EXPECT_NE(r.out.find("woodline: "), std::string::npos) << args;
    }
    Result help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* opt : {"--headless", "--frames", "--seed", "--data-dir", "--window"})
        EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
}

TEST_F(Runner, TheMainSceneLoadsCleanAndWaitsForTheFirstTouch) {
    Engine::Log::Clear();
    Engine::AppSettings s;
    s.dataDir = dataDir.String();
    Engine::Application app(s);
    ASSERT_TRUE(app.Start());
    Engine::HeadlessRunner(app.world()).Run(240);
    EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Error, ""));
    EXPECT_TRUE(app.world().FindByName("Start Panel"));
    EXPECT_FALSE(app.world().FindByName("In-Game Panel"));
    EXPECT_TRUE(app.world().FindByName("Level"));
}

} // namespace
