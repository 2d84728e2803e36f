// The real main scene played by the built-in player through the pointer only.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "apps/woodline/AutoPlayer.h"
#include "apps/woodline/StateHash.h"
#include "corekit/input/InputPanel.h"
#include "game/assembly/EndGame.h"
#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/input/PointerScript.h"
#include "platform/render/Camera.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/EventTrigger.h"
#include "tests/common/ScratchDir.h"
#include "tests/e2e/E2eTest.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

struct GameRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    std::string text;
};

GameRun Play(const std::string& args) {
    std::string cmd = std::string(WOODLINE_EXE) + " --headless " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    GameRun r;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        r.text.append(buf.data(), n);
    int status = ::pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(r.text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '{') r.lines.push_back(nlohmann::json::parse(line));
    }
    return r;
}

class LevelPair : public E2eTest {
protected:
    LevelPair() : E2eTest("woodline-e2e") {}
};

TEST_F(LevelPair, TheBotWinsBothLevelsAndProgressSurvives) {
    GameRun r = Play("--autoplay --levels 2 --seed 4 --data-dir " + dir.String());
    ASSERT_EQ(r.exitCode, 0) << r.text;
    ASSERT_EQ(r.lines.size(), 2u) << r.text;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r.lines[i]["level"], i + 1);
        EXPECT_EQ(r.lines[i]["template"], i);
        EXPECT_EQ(r.lines[i]["won"], true);
        EXPECT_GE(r.lines[i]["score"].get<int>(), 65);
        EXPECT_GT(r.lines[i]["seconds"].get<double>(), 15.0); // a real run down the line, not a shortcut
    }

    // A fresh process reads the stored counter.
    ASSERT_TRUE(KeyValueStore::Open(dir / "keyvalues.sqlite"));
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL", -1), 2);

    std::vector<nlohmann::json> reports;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        reports.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(reports.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reports[2 * i]["event"], "game_started");
        EXPECT_EQ(reports[2 * i]["level"], std::to_string(i + 1));
        EXPECT_EQ(reports[2 * i + 1]["event"], "game_finished");
        EXPECT_EQ(reports[2 * i + 1]["level"], std::to_string(i + 1));
        EXPECT_EQ(reports[2 * i + 1]["completed"], true);
    }
}

TEST_F(LevelPair, ARecordedRunReplaysToTheSameState) {
    fs::path rec = dir / "run.rec";
    GameRun played =
        Play("--autoplay --levels 1 --seed 9 --record " + rec.string() + " --data-dir " + (dir / "a").string());
    ASSERT_EQ(played.exitCode, 0) << played.text;
    ASSERT_EQ(played.lines.size(), 1u);
    const std::string hash = played.lines[0]["hash"];
    const uint64_t frames = played.lines[0]["frames"];

    // The replay runs the same frames with no player; its final report must match the hash.
    for (int i = 0; i < 2; ++i) {
        fs::path data = dir / ("replay" + std::to_string(i));
        AppSettings s;
        s.seed = 9;
        s.dataDir = data.string();
        s.replayPath = rec.string();
        Application app(s);
        ASSERT_TRUE(app.Start());
        HeadlessRunner(app.world()).Run(frames);
        GameManager& gm = GameManager::Instance();
        EXPECT_EQ(StateHash::Hex(StateHash::Of(app.world(), gm.totalPoint, KeyValueStore::GetInt("LEVEL", 0))), hash)
            << i;
    }

    // From outside: the runner's line of a replay carries the same hash.
    GameRun replayed = Play("--replay " + rec.string() + " --frames " + std::to_string(frames) +
                            " --seed 9 --data-dir " + (dir / "b").string());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.text;
    ASSERT_EQ(replayed.lines.size(), 1u) << replayed.text;
    EXPECT_EQ(replayed.lines[0]["frames"], frames);
    EXPECT_EQ(replayed.lines[0]["hash"], hash);
}

// In process, to look at the scene: the pieces placed in level 1 stand on level 2's markers, and the
// restart after level 2 carries nothing.
TEST_F(LevelPair, FinishedPiecesCrossIntoTheSecondLevelOnly) {
    Application app(Settings(5));
    AutoPlayer player(app.world(), false);
    int ended = 0;
    player.onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
        EXPECT_TRUE(r.won);
        ++ended;
    };
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    const size_t keptAtStart = app.world().RootObjects(app.world().KeptScene()).size(); // the engine's own holders
    HeadlessRunner runner(app.world());
    runner.RunUntil([&] { return ended == 1; }, 20000);
    ASSERT_EQ(ended, 1);
    // Wait for the restart's reload and the first frame of level 2.
    runner.RunUntil([&] { return GameManager::Instance().levelCount == 1; }, 200);
    runner.Run(2);
    ASSERT_EQ(GameManager::Instance().levelCount, 1);
    auto carried = app.world().FindAllWithTag("Old");
    auto markers = app.world().FindAllWithTag("OldBase");
    ASSERT_EQ(carried.size(), 4u);
    ASSERT_EQ(markers.size(), 4u);
    for (size_t i = 0; i < carried.size(); ++i) {
        EXPECT_LT(glm::length(carried[i]->transform().position() - markers[i]->transform().position()), 1e-4f) << i;
        EXPECT_EQ(carried[i]->transform().parent(), markers[i]->transform().parent());
    }

    runner.RunUntil([&] { return ended == 2; }, 20000);
    ASSERT_EQ(ended, 2);
    runner.RunUntil([&] { return GameManager::Instance().levelCount == 2; }, 200);
    runner.Run(2);
    EXPECT_TRUE(app.world().FindAllWithTag("Old").empty()); // nothing carried after the odd level
    EXPECT_EQ(app.world().RootObjects(app.world().KeptScene()).size(), keptAtStart);
}

// Without stations every piece reaches the table, so a level is lost only when its table has more
// bases than pieces. This variant of level 1 gets one base more than it has pieces; the retry loads
// the level as authored and is won.
TEST_F(LevelPair, ALossThenAWinCarriesOnlyTheWinningPiecesIntoTheSecondLevel) {
    Application app(Settings(6));
    AutoPlayer player(app.world(), false);
    std::vector<bool> results;
    std::vector<Ref<SceneObject>> winners;
    player.onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
        results.push_back(r.won);
        if (r.won) winners = GameManager::Instance().baseObj;
    };
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    Ref<SceneObject> shelf = app.world().FindByName("Shelf");
    ASSERT_TRUE(shelf);
    SceneObject& extra =
        app.world().Instantiate(app.loader().Template("templates/base.template.json"), &shelf->transform());
    extra.transform().SetLocalPosition({1.9f, 0.03f, 0});
    GameManager::Instance().endgame->baseList.emplace_back(extra.transform());

    HeadlessRunner runner(app.world());
    runner.RunUntil([&] { return !results.empty(); }, 20000);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
    EXPECT_TRUE(app.world().FindByName("Lose Panel"));
    EXPECT_FALSE(app.world().FindByName("Win Panel"));
    EXPECT_FALSE(KeyValueStore::HasKey("LEVEL"));
    std::ifstream in(dir / "analytics.jsonl");
    std::string start, finish;
    std::getline(in, start);
    std::getline(in, finish);
    EXPECT_EQ(nlohmann::json::parse(finish)["completed"], false);
    EXPECT_EQ(nlohmann::json::parse(finish)["level"], "1");
    const std::vector<Ref<SceneObject>> losers = app.world().FindAllWithTag("Old");
    ASSERT_EQ(losers.size(), 4u);

    // The player presses retry: the same level again. The lost attempt's pieces come along (an even
    // level), find no marker in level 1 and go, so the retry's table is clean.
    Ref<SceneObject> oldController = app.world().FindByName("GameManager");
    runner.RunUntil([&] { return !oldController; }, 200);
    runner.Run(2);
    EXPECT_EQ(GameManager::Instance().levelCount, 0);
    EXPECT_TRUE(app.world().FindAllWithTag("Old").empty());
    for (auto& piece : losers)
        EXPECT_FALSE(piece);

    runner.RunUntil([&] { return results.size() == 2; }, 20000);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[1]);
    ASSERT_EQ(winners.size(), 4u);
    runner.RunUntil([&] { return GameManager::Instance().levelCount == 1; }, 200);
    runner.Run(2);
    ASSERT_EQ(GameManager::Instance().levelCount, 1);
    // Level 2 shows exactly the four pieces of the winning attempt, on its markers.
    auto carried = app.world().FindAllWithTag("Old");
    auto markers = app.world().FindAllWithTag("OldBase");
    ASSERT_EQ(carried.size(), 4u);
    ASSERT_EQ(markers.size(), 4u);
    for (size_t i = 0; i < carried.size(); ++i) {
        EXPECT_NE(std::find(winners.begin(), winners.end(), carried[i]), winners.end()) << i;
        EXPECT_LT(glm::length(carried[i]->transform().position() - markers[i]->transform().position()), 1e-4f) << i;
        EXPECT_EQ(carried[i]->transform().parent(), markers[i]->transform().parent());
    }
}

// Taps at the middle of the screen, all in one frame.
PointerScript TapsAt(uint64_t frame, int count, const AppSettings& s) {
    PointerScript script;
    const Vector2 at(static_cast<float>(s.screenWidth) * 0.5f, static_cast<float>(s.screenHeight) * 0.4f);
    for (int i = 0; i < count; ++i) {
        script.Add(frame, {PointerAction::Down, at});
        script.Add(frame, {PointerAction::Up, at});
    }
    return script;
}

bool AtTheTable(World& world) {
    Ref<Camera> camera = world.FindFirst<Camera>();
    Transform* parent = camera ? camera->transform().parent() : nullptr;
    return parent && parent->sceneObject().name() == "Table View";
}

// A tap queued while the level loads lands in the first frame: it meets a started scene, so the
// whole column runs down the line to the table.
TEST_F(LevelPair, ATapInTheFirstFrameStartsTheFullColumn) {
    AppSettings s = Settings(7);
    PointerScript taps = TapsAt(1, 1, s);
    Application app(s);
    app.SetLiveInput(&taps);
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    runner.Run(1);
    GameManager& gm = GameManager::Instance();
    ASSERT_TRUE(gm.woodManager);
    EXPECT_EQ(gm.woodManager->timbers.size(), 4u);
    EXPECT_TRUE(app.world().FindByName("In-Game Panel"));
    runner.RunUntil([&] { return AtTheTable(app.world()); }, 3000);
    EXPECT_TRUE(AtTheTable(app.world()));
    EXPECT_EQ(gm.endgame->list.size(), 4u);
}

// Many presses in one frame start the run once: the column collected once, one drag listener.
TEST_F(LevelPair, AFloodOfTapsInOneFrameStartsTheRunOnce) {
    AppSettings s = Settings(8);
    PointerScript taps = TapsAt(10, 3000, s);
    Application app(s);
    app.SetLiveInput(&taps);
    ASSERT_TRUE(app.Start());
    HeadlessRunner(app.world()).Run(10);
    GameManager& gm = GameManager::Instance();
    ASSERT_TRUE(gm.woodManager);
    EXPECT_EQ(gm.woodManager->timbers.size(), 4u);
    EXPECT_EQ(CoreKit::InputPanel::Instance().onDragDelta.RuntimeListenerCount(), 1u);
    EXPECT_FALSE(CoreKit::InputPanel::Instance().GetComponent<EventTrigger>());
}

// The debug panel, opened with its corner button: the slider doubles the time scale, so the same run
// takes about half the frames for the same game; the wipe takes a stored counter back to the first level.
TEST_F(LevelPair, TheDebugPanelsTimeScaleHalvesTheFramesOfALevel) {
    GameRun normal = Play("--autoplay --levels 1 --seed 4 --data-dir " + (dir / "a").string());
    GameRun fast = Play("--autoplay --levels 1 --seed 4 --debug-time-scale 2 --data-dir " + (dir / "b").string());
    ASSERT_EQ(normal.exitCode, 0) << normal.text;
    ASSERT_EQ(fast.exitCode, 0) << fast.text;
    ASSERT_EQ(normal.lines.size(), 1u);
    ASSERT_EQ(fast.lines.size(), 1u);
    EXPECT_EQ(fast.lines[0]["won"], true);
    const double ratio = fast.lines[0]["frames"].get<double>() / normal.lines[0]["frames"].get<double>();
    EXPECT_GT(ratio, 0.4) << fast.text;
    EXPECT_LT(ratio, 0.65) << fast.text; // half, plus the table phase's waits that count frames
    // The game itself ran as far in game time.
    EXPECT_NEAR(fast.lines[0]["seconds"].get<double>(), normal.lines[0]["seconds"].get<double>(), 5.0);
}

TEST_F(LevelPair, TheDebugPanelsWipeStartsAFreshProcessAtTheFirstLevel) {
    const std::string data = " --data-dir " + dir.String();
    ASSERT_EQ(Play("--autoplay --levels 1 --seed 4" + data).exitCode, 0);
    ASSERT_TRUE(KeyValueStore::Open(dir / "keyvalues.sqlite"));
    ASSERT_EQ(KeyValueStore::GetInt("LEVEL", -1), 1);
    KeyValueStore::Close();

    // The fresh process reads level 2, wipes, and the reloaded scene shows level 1 at once.
    GameRun wiped = Play("--autoplay --levels 1 --seed 4 --debug-wipe" + data);
    ASSERT_EQ(wiped.exitCode, 0) << wiped.text;
    ASSERT_EQ(wiped.lines.size(), 1u) << wiped.text;
    EXPECT_EQ(wiped.lines[0]["level"], 1);
    EXPECT_EQ(wiped.lines[0]["template"], 0);
    ASSERT_TRUE(KeyValueStore::Open(dir / "keyvalues.sqlite"));
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL", -1), 1); // the win after the wipe stored the next level
}

} // namespace
