// What the HUD adds around the rules: the level's goal at its start, the win's count-up and stars, the
// confetti in the level's colours, the steering swipe and the table's hint with its demonstrating hand.
#include "GameFixture.h"

#include "game/flow/Confetti.h"
#include "game/flow/GoalReadout.h"
#include "game/flow/LevelGoal.h"
#include "game/flow/ScoreCountUp.h"
#include "game/flow/SwipeDemo.h"
#include "game/flow/TableHint.h"
#include "game/flow/WinBurst.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

namespace GameTesting {
namespace {

class Payoff : public GameFixture {
protected:
    // A HUD and a controller whose one level template carries `goal`; activating the controller
    // instantiates the level and shows the start panel, as a scene load does.
    GameManager& StartLevel(const LevelGoal& goal, int32_t counter = 0) {
        MakeHud();
        MakeInputPanel();
        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        Scene& templates = world.CreateUnloadedScene("templates");
        auto& level = world.CreateObject("level", &templates);
        auto& g = level.AddComponent<LevelGoal>();
        g.goal = goal.goal;
        g.swatch = goal.swatch;
        g.tableHint = goal.tableHint;
        auto& gmObj = world.CreateObject("GameManager");
        gmObj.SetActive(false);
        auto& gm = gmObj.AddComponent<GameManager>();
        gm.levels.emplace_back(level.AddComponent<Level>());
        KeyValueStore::SetInt("LEVEL", counter);
        gmObj.SetActive(true);
        return gm;
    }
    // A HUD element under the canvas: full screen unless a box is given.
    SceneObject& Element(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = world.CreateObject(name);
        o.transform().SetParent(&(parent ? *parent : *canvas).transform(), false);
        auto& r = o.AddComponent<RectTransform>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        r.sizeDelta = {0, 0};
        return o;
    }
    SceneObject& StartPanel() { return *UIManager::Instance().generalPanels[UIManager::StartPanel]; }

    SceneObject* canvas = nullptr;
};

TEST_F(Payoff, TheGoalLineAndSwatchFollowTheLevelsGoal) {
    struct Case {
        const char* goal;
        Color swatch;
        bool line, swatchShown;
    };
    const Case cases[] = {
        {"Paint every post red", Color(0.9f, 0.1f, 0.1f, 1), true, true},
        {"Steer all four pieces to the table", Color::Clear(), true, false}, // colour does not matter
        {"", Color(0, 0, 1, 1), false, false},                               // no goal: nothing, swatch or not
        {"Take the blue paint", Color(0, 0.3f, 1, 0.5f), true, true},        // any alpha asks; shown opaque
    };
    GameManager& gm = StartLevel(LevelGoal{});
    SceneObject& root = Element("Goal");
    auto& readout = root.AddComponent<GoalReadout>();
    readout.startPanel = StartPanel();
    readout.plate = Element("Plate", &root);
    SceneObject& line = Element("Line", readout.plate.Get());
    readout.text = line.AddComponent<TextLabel>();
    readout.swatchPlate = Element("Ring", readout.plate.Get());
    readout.swatch = Element("Swatch", readout.swatchPlate.Get()).AddComponent<Image>();
    // The goal the instantiated level carries, copied from its template.
    Ref<LevelGoal> goal = gm.currentLevel->GetComponent<LevelGoal>();
    ASSERT_TRUE(goal);
    ASSERT_EQ(GoalReadout::CurrentGoal(), goal);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        goal->goal = c.goal;
        goal->swatch = c.swatch;
        UIManager::Instance().PanelActiveControls(UIManager::StartPanel);
        Frames(1);
        EXPECT_EQ(readout.plate->activeSelf(), c.line);
        if (c.line) {
            EXPECT_EQ(readout.text->text, c.goal);
            EXPECT_EQ(readout.swatchPlate->activeSelf(), c.swatchShown);
            // The line steps aside for the swatch and only for it.
            EXPECT_EQ(line.GetComponent<RectTransform>()->sizeDelta.x, c.swatchShown ? -readout.swatchInset : 0);
        }
        if (c.swatchShown) {
            EXPECT_EQ(readout.swatch->color, Color(c.swatch.r, c.swatch.g, c.swatch.b, 1));
        }

        // The first touch closes the start panel; the goal stays a moment, then goes.
        UIManager::Instance().PanelActiveControls(UIManager::InGamePanel);
        Frames(10);
        EXPECT_EQ(readout.plate->activeSelf(), c.line);
        Frames(static_cast<int>(readout.linger / 0.02f));
        EXPECT_FALSE(readout.plate->activeSelf());
    }
}

TEST_F(Payoff, TheScoreCountsUpAndLightsOneToThreeStars) {
    const std::vector<int32_t> thresholds{0, 80, 95};
    struct Stars {
        int32_t score, stars;
    };
    // A win scores at least 65: one star at the least.
    for (const Stars s : {Stars{65, 1}, Stars{79, 1}, Stars{80, 2}, Stars{94, 2}, Stars{95, 3}, Stars{100, 3}}) {
        EXPECT_EQ(ScoreCountUp::Stars(s.score, thresholds), s.stars) << s.score;
    }
    int32_t last = 0;
    for (float t = 0; t <= 1.3f; t += 0.05f) {
        const int32_t n = ScoreCountUp::Count(85, t, 1.2f);
        EXPECT_GE(n, last) << t;
        EXPECT_LE(n, 85) << t;
        last = n;
    }
    EXPECT_EQ(ScoreCountUp::Count(85, 0, 1.2f), 0);
    EXPECT_EQ(last, 85);
    EXPECT_EQ(ScoreCountUp::Count(85, 0, 0), 85); // no count-up at all: the score at once

    GameManager& gm = StartLevel(LevelGoal{});
    UIManager& ui = UIManager::Instance();
    SceneObject& panel = *ui.generalPanels[UIManager::WinPanel];
    auto& count = ui.point->sceneObject().AddComponent<ScoreCountUp>();
    ui.point->transform().SetParent(&panel.transform(), false);
    count.label = ui.point;
    for (int i = 0; i < 3; ++i) {
        SceneObject& star = Element("Star", &panel);
        star.GetComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {0, 0}, {150, 150});
        count.stars.emplace_back(star.AddComponent<Image>());
    }
    auto lit = [&] {
        std::string s;
        for (auto& star : count.stars)
            s += star->color == count.litColor ? '*' : '.';
        return s;
    };
    for (const int32_t score : {90, 70}) {
        SCOPED_TRACE(score);
        // As at a win: the panel first, the score just after it within the same call.
        gm.LevelWin();
        gm.totalPoint = score;
        ui.point->text = "%" + std::to_string(score);
        EXPECT_EQ(lit(), "*..");
        Frames(1);
        EXPECT_LT(count.shown, score);
        EXPECT_EQ(ui.point->text, "%" + std::to_string(count.shown));
        Frames(static_cast<int>(count.duration / 0.02f) + 20);
        EXPECT_EQ(ui.point->text, "%" + std::to_string(score)); // where the table's rule leaves it
        EXPECT_EQ(lit(), score == 90 ? "**." : "*..");
        for (auto& star : count.stars)
            EXPECT_EQ(star->GetComponent<RectTransform>()->sizeDelta, Vector2(150, 150));
        ui.PanelActiveControls(UIManager::NoPanel); // the next showing counts from the start again
    }
}

TEST_F(Payoff, ConfettiFliesInFrontOfThePanelInTheLevelsColours) {
    const Color blue(0.1f, 0.3f, 0.9f, 1), yellow(1, 0.9f, 0, 1);
    LevelGoal goal;
    goal.swatch = blue;
    GameManager& gm = StartLevel(goal);
    for (Color c : {Color::Red(), Color::Red(), yellow, Color(0, 1, 0, 1)}) {
        Wood& w = MakePiece({0, 0, 0});
        w.painting = c.g != 1; // the green one is not painted: its colour never counts
        w.correctColor = c;
        gm.Add(w);
    }
    const std::vector<Color> fallback{Color::White(), blue, Color(1, 0.5f, 0, 1)};
    EXPECT_EQ(Confetti::LevelColours(fallback, 4), (std::vector<Color>{blue, Color::Red(), yellow, Color::White()}));
    EXPECT_EQ(Confetti::LevelColours(fallback, 2).size(), 3u); // the level's own colours are never cut

    SceneObject& panel = *UIManager::Instance().generalPanels[UIManager::WinPanel];
    panel.transform().SetParent(&canvas->transform(), false);
    panel.AddComponent<RectTransform>().sizeDelta = {0, 0};
    panel.GetComponent<RectTransform>()->anchorMin = {0, 0};
    panel.GetComponent<RectTransform>()->anchorMax = {1, 1};
    SceneObject& plate = Element("Plate", &panel);
    plate.AddComponent<Image>();
    SceneObject& confettiObject = Element("Confetti", &panel);
    auto& confetti = confettiObject.AddComponent<Confetti>();
    confetti.count = 40;
    gm.LevelWin();
    std::vector<Ref<Image>> pieces;
    for (Transform* t : confettiObject.transform().children())
        pieces.emplace_back(t->sceneObject().GetComponent<Image>());
    ASSERT_EQ(pieces.size(), 40u);
    // Drawn after the plate: in front of it.
    const auto order = canvas->GetComponent<Canvas>()->Elements();
    const auto at = [&](const SceneObject& o) { return std::find(order.begin(), order.end(), &o) - order.begin(); };
    EXPECT_GT(at(pieces.front()->sceneObject()), at(plate));
    std::vector<Color> used;
    for (auto& p : pieces) {
        EXPECT_FALSE(p->raycastTarget); // the Next button under them still takes the touch
        if (std::find(used.begin(), used.end(), p->color) == used.end()) used.push_back(p->color);
    }
    EXPECT_EQ(used.size(), 4u);

    // Up from the lower corners, over the screen's middle, then gone.
    const Vector2 screen = Canvas::ScreenSize();
    float highest = 0;
    bool crossedMiddle = false;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        for (auto& p : pieces) {
            const ScreenRect r = p->GetComponent<RectTransform>()->screenRect();
            highest = std::max(highest, r.center().y);
            crossedMiddle |= std::abs(r.center().x - screen.x / 2) < screen.x * 0.2f;
        }
    }
    EXPECT_GT(highest, screen.y * 0.5f);
    EXPECT_TRUE(crossedMiddle);
    Frames(static_cast<int>(confetti.lifetime / 0.02f));
    for (auto& p : pieces)
        EXPECT_FALSE(p->sceneObject().activeSelf());
}

TEST_F(Payoff, TheWorldsBurstRisesLowInFrontOfTheCameraInTheLevelsColours) {
    LevelGoal goal;
    goal.swatch = Color(0.1f, 0.3f, 0.9f, 1);
    StartLevel(goal);
    Camera& camera = MakeCamera();
    camera.transform().SetPosition({0, 5, 60});
    camera.transform().SetEulerAngles({15, 0, 0});
    SceneObject& root = world.CreateObject("Celebration");
    root.SetActive(false);
    auto& burst = root.AddComponent<WinBurst>();
    for (int i = 0; i < 3; ++i) {
        SceneObject& child = world.CreateObject("system");
        child.transform().SetParent(&root.transform(), false);
        burst.systems.emplace_back(child.AddComponent<ParticleSystem>());
    }
    root.SetActive(true); // the win
    const Vector3 s = camera.WorldToScreenPoint(root.transform().position());
    EXPECT_NEAR(s.x, 0.5f * 1536, 0.5f);
    EXPECT_NEAR(s.y, burst.viewportPoint.y * 2048, 0.5f);
    EXPECT_NEAR(s.z, burst.distance, 1e-3f);
    const Vector3 up = root.transform().rotation() * Vector3(0, 0, 1); // the cone's axis
    EXPECT_GT(up.y, 0.99f);
    EXPECT_EQ(burst.systems[0]->startColor, goal.swatch);
    EXPECT_EQ(burst.systems[1]->startColor, burst.colors[0]);
    EXPECT_EQ(burst.systems[2]->startColor, burst.colors[1]);
}

TEST_F(Payoff, TheSwipeSwingsOnTheFirstLevelOnly) {
    const Vector2 from{-300, -500}, to{300, -500};
    EXPECT_EQ(SwipeDemo::At(from, to, 2, 0), from);
    EXPECT_EQ(SwipeDemo::At(from, to, 2, 1), to);
    EXPECT_NEAR(SwipeDemo::At(from, to, 2, 2).x, from.x, 1e-3f);
    EXPECT_NEAR(SwipeDemo::At(from, to, 2, 0.5f).x, 0, 1e-3f);

    GameManager& gm = StartLevel(LevelGoal{});
    SceneObject& start = StartPanel();
    start.transform().SetParent(&canvas->transform(), false);
    start.AddComponent<RectTransform>();
    SceneObject& demoObject = Element("Swipe Demo", &start);
    auto& demo = demoObject.AddComponent<SwipeDemo>();
    demo.from = from;
    demo.to = to;
    demo.root = Element("Swipe", &demoObject);
    SceneObject& track = Element("Track", demo.root.Get());
    demo.hand = Element("Hand", demo.root.Get());
    Ref<RectTransform> hand = demo.hand->GetComponent<RectTransform>();
    Frames(1);
    ASSERT_TRUE(demo.hand->activeInHierarchy());
    const Vector2 first = hand->anchoredPosition;
    Frames(static_cast<int>(demo.period / 4 / 0.02f));
    EXPECT_GT(glm::length(hand->anchoredPosition - first), 200.0f); // it moves: not a still picture
    EXPECT_NEAR(hand->anchoredPosition.y, from.y, 1e-3f);

    gm.levelCount = 1; // any later level: no lesson, neither its hand nor its track
    Frames(1);
    EXPECT_FALSE(demo.hand->activeInHierarchy());
    EXPECT_FALSE(track.activeInHierarchy());
    gm.levelCount = 0;
    Frames(1);
    EXPECT_TRUE(demo.hand->activeInHierarchy());
    EXPECT_TRUE(track.activeInHierarchy());
    UIManager::Instance().PanelActiveControls(UIManager::InGamePanel); // the first touch
    Frames(1);
    EXPECT_FALSE(demo.hand->activeInHierarchy());
}

TEST(TableHintPose, PressesCarriesHoldsAndLifts) {
    struct Case {
        float t, along;
        bool pressed;
    };
    const Case cases[] = {
        {0, 0, false},        // the hand arrives over the piece
        {0.1f, 0, true},      // presses it
        {0.425f, 0.5f, true}, // half way, still pressing
        {0.75f, 1, true},     // on the base
        {0.9f, 1, false},     // lifted
        {1.1f, 0, true},      // the next round
    };
    for (const Case& c : cases) {
        const TableHint::Pose p = TableHint::At(c.t);
        EXPECT_NEAR(p.along, c.along, 1e-4f) << c.t;
        EXPECT_EQ(p.pressed, c.pressed) << c.t;
    }
}

} // namespace
} // namespace GameTesting
