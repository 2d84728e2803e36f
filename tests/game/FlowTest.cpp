#include "GameFixture.h"

#include <functional>
#include <limits>

using namespace Engine;

namespace GameTesting {
namespace {

TEST(GameTemplates, RepeatLevelCyclesAfterTheFirstPass) {
    // The first five counts play the templates in order. After that the remainder of count / 5
    // decides, with remainder 0 replaced by the repeat index 2: 5 gives 2, 6 gives 1, 9 gives 4
    // and 10 gives 2 again.
    const size_t expected[] = {0, 1, 2, 3, 4, 2, 1, 2, 3, 4, 2, 1};
    for (int32_t count = 0; count < 12; ++count) {
        EXPECT_EQ(GameManager::TemplateIndex(count, 5, 2), expected[count]) << count;
    }
    EXPECT_EQ(GameManager::TemplateIndex(3, 1, 0), 0u);
    EXPECT_EQ(GameManager::TemplateIndex(-3, 5, 2), 0u); // a negative stored counter plays the first template
    EXPECT_EQ(GameManager::TemplateIndex(5, 5, 9), 0u);  // an invalid repeat index falls back to the first
}

class Flow : public GameFixture {
protected:
    // A GameManager with two level templates kept in an unloaded scene.
    GameManager& MakeController() {
        Scene& templates = world.CreateUnloadedScene("templates");
        auto& gmObj = world.CreateObject("GameManager");
        // Inactive before the component is added, so creation waits until the templates are in
        // place and the test has set the counter.
        gmObj.SetActive(false);
        auto& gm = gmObj.AddComponent<GameManager>();
        for (int i = 0; i < 2; ++i) {
            auto& t = world.CreateObject("level" + std::to_string(i), &templates);
            // The templates stand 100 apart along z, so a level's position tells which one it was
            // made from.
            t.transform().SetPosition({0, 0, static_cast<float>(i) * 100});
            gm.levels.emplace_back(t.AddComponent<Level>());
        }
        return gm;
    }
};

TEST_F(Flow, HudTextsAndPanels) {
    UIManager& ui = MakeHud();
    ui.StartGameTexts(0);
    EXPECT_EQ(ui.levelText->text, "Level 1");
    EXPECT_EQ(ui.levelFailText->text, "Level 1 Failed");
    EXPECT_EQ(ui.levelCompleteText->text, "Level 1 Completed");
    EXPECT_EQ(ui.point->text, " ");
    ui.StartGameTexts(9);
    EXPECT_EQ(ui.levelText->text, "Level 10");

    auto shown = [&] {
        std::string s;
        for (auto& p : ui.generalPanels)
            s += p->activeSelf() ? '1' : '0';
        return s;
    };
    ui.PanelActiveControls(UIManager::StartPanel);
    EXPECT_EQ(shown(), "0001");
    ui.PanelActiveControls(UIManager::WinPanel);
    EXPECT_EQ(shown(), "0100");
    ui.PanelActiveControls(UIManager::NoPanel);
    EXPECT_EQ(shown(), "0000");
}

TEST_F(Flow, ALevelStartsFromTheStoredCounterAndReportsIt) {
    MakeHud();
    MakeInputPanel();
    GameManager& gm = MakeController();
    // Must come before the activation below, which is when the counter is read.
    KeyValueStore::SetInt("LEVEL", 1);
    gm.sceneObject().SetActive(true); // creation: counter, template, texts, panel, report

    EXPECT_EQ(gm.levelCount, 1);
    ASSERT_TRUE(gm.currentLevel);
    EXPECT_TRUE(gm.currentLevel->sceneObject().activeInHierarchy());
    EXPECT_EQ(gm.currentLevel->transform().position(), Vector3(0, 0, 100)); // template 1, at its own pose
    EXPECT_EQ(UIManager::Instance().levelText->text, "Level 2");
    EXPECT_TRUE(UIManager::Instance().generalPanels[3]->activeSelf());
    EXPECT_EQ(Time::targetFrameRate(), 60);
    auto lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "game_started");
    EXPECT_EQ(lines[0]["level"], "2");

    // A win stores the next counter but leaves levelCount alone, so its report still names level
    // 2, the one just played.
    gm.LevelWin();
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 2);
    EXPECT_EQ(gm.levelCount, 1); // unchanged until the next load
    EXPECT_TRUE(UIManager::Instance().generalPanels[1]->activeSelf());
    // A loss is reported but leaves the stored counter at 2.
    gm.LevelLose();
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 2);
    lines = AnalyticsLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1]["completed"], true);
    EXPECT_EQ(lines[1]["score"], 0.0);
    EXPECT_EQ(lines[1]["level"], "2");
    EXPECT_EQ(lines[2]["completed"], false);
}

// Whatever "LEVEL" holds, the level shown, played, reported and stored at a win agree; anything
// that is not a counter of 0 or more plays as a fresh store does.
TEST_F(Flow, TheStoredCounterSaturatesAndAnythingButALevelStartsAtLevelOne) {
    MakeHud();
    MakeInputPanel();
    GameManager& gm = MakeController();
    constexpr int32_t Top = std::numeric_limits<int32_t>::max();
    constexpr int32_t Bottom = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* label;
        std::function<void()> store;
        int32_t levelCount, afterWin;
        const char* shown; // the level number on the HUD and in the start report
        float templateZ;   // where the played template stands: 0 for the first, 100 for the second
    };
    const Case cases[] = {
        {"absent", [] { KeyValueStore::DeleteKey("LEVEL"); }, 0, 1, "1", 0},
        {"zero", [] { KeyValueStore::SetInt("LEVEL", 0); }, 0, 1, "1", 0},
        {"largest", [] { KeyValueStore::SetInt("LEVEL", Top); }, Top, Top, "2147483648", 100},
        {"one below", [] { KeyValueStore::SetInt("LEVEL", Top - 1); }, Top - 1, Top, "2147483647", 0},
        {"minus one", [] { KeyValueStore::SetInt("LEVEL", -1); }, 0, 1, "1", 0},
        {"minus four", [] { KeyValueStore::SetInt("LEVEL", -4); }, 0, 1, "1", 0},
        {"smallest", [] { KeyValueStore::SetInt("LEVEL", Bottom); }, 0, 1, "1", 0},
        {"text", [] { KeyValueStore::SetString("LEVEL", "7"); }, 0, 1, "1", 0},
        {"float", [] { KeyValueStore::SetFloat("LEVEL", 3.0f); }, 0, 1, "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.store();
        gm.CreateLevel();
        EXPECT_EQ(gm.levelCount, c.levelCount);
        EXPECT_EQ(UIManager::Instance().levelText->text, std::string("Level ") + c.shown);
        ASSERT_TRUE(gm.currentLevel);
        EXPECT_EQ(gm.currentLevel->transform().position().z, c.templateZ);
        EXPECT_EQ(AnalyticsLines().back()["level"], c.shown);
        gm.LevelWin();
        EXPECT_EQ(KeyValueStore::GetInt("LEVEL", -1), c.afterWin);
    }
}

TEST_F(Flow, CarriedPiecesGoOntoTheMarkersAndThoseWithoutOneGo) {
    MakeHud();
    MakeInputPanel();
    GameManager& gm = MakeController();
    auto& table = world.CreateObject("table");
    table.transform().SetPosition({5, 0, 0});
    std::vector<Ref<SceneObject>> markers;
    for (int i = 0; i < 2; ++i) {
        auto& m = world.CreateObject("marker");
        m.SetTag("OldBase");
        // false keeps the local values, so the pose set next is relative to the table: the markers
        // end up at x = 5 and 6.
        m.transform().SetParent(&table.transform(), false);
        m.transform().SetLocalPosition({static_cast<float>(i), 1, 0});
        m.transform().SetLocalEulerAngles({0, 90, 0});
        markers.emplace_back(m);
    }
    std::vector<Ref<SceneObject>> pieces;
    for (int i = 0; i < 3; ++i) {
        auto& p = world.CreateObject("old");
        p.SetTag("Old");
        KeepAcrossLoads(p);
        pieces.emplace_back(p);
    }
    // Called directly on the inactive manager, so just this step runs and no level is created.
    gm.Initialize();
    ASSERT_EQ(gm.baseObj.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gm.baseObj[i], pieces[i]);
        // A piece takes its marker's pose but becomes a child of the table, the marker's own
        // parent. Pieces and markers are paired in order.
        EXPECT_EQ(pieces[i]->transform().parent(), &table.transform());
        EXPECT_EQ(pieces[i]->transform().position(), markers[i]->transform().position());
        EXPECT_NEAR(pieces[i]->transform().eulerAngles().y, 90.0f, 1e-3f);
    }
    // The third has no marker: it goes at the end of the frame.
    EXPECT_TRUE(pieces[2]);
    Frames(1);
    EXPECT_FALSE(pieces[2]);
    EXPECT_TRUE(pieces[0] && pieces[1]);
}

TEST_F(Flow, TheFirstTouchStartsTheRunOnce) {
    MakeHud();
    MakeCamera();
    CoreKit::InputPanel& panel = MakeInputPanel();
    // Something for StartGame to remove: once the trigger is gone, a later touch cannot start the
    // run again.
    panel.sceneObject().AddComponent<EventTrigger>();
    auto& conveyor = world.CreateObject("conveyor").AddComponent<WoodManager>();
    GameManager& gm = MakeController();
    gm.sceneObject().SetActive(true);
    // The test never assigns the conveyor; the manager finds it while being activated.
    EXPECT_EQ(gm.woodManager.Get(), &conveyor);
    gm.StartGame();
    // The frame lets the removal of the trigger take effect before it is checked.
    Frames(1);
    EXPECT_FALSE(panel.GetComponent<EventTrigger>());
    EXPECT_TRUE(conveyor.IsRoutineRunning("MoveRoutine"));
    EXPECT_TRUE(UIManager::Instance().generalPanels[0]->activeSelf());
    EXPECT_FALSE(UIManager::Instance().generalPanels[3]->activeSelf());
}

} // namespace
} // namespace GameTesting
