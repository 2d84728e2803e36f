// The HUD of the real main scene while the built-in player plays the first level: the run's progress
// bar, the tutorial hand, the canvas fitted to the screen's shape, the goal and the steering swipe at
// the start, the table's hint and the win's count-up, stars and confetti.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/woodline/AutoPlayer.h"
#include "game/assembly/EndGame.h"
#include "game/flow/Confetti.h"
#include "game/flow/GameManager.h"
#include "game/flow/GoalReadout.h"
#include "game/flow/Hand.h"
#include "game/flow/LevelGoal.h"
#include "game/flow/ProgressBar.h"
#include "game/flow/ScoreCountUp.h"
#include "game/flow/TableHint.h"
#include "game/flow/UIManager.h"
#include "game/line/Wood.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        settings.seed = 3;
        settings.dataDir = dir.String();
    }
    void TearDown() override { KeyValueStore::Close(); }
    // The screen rect of a named HUD object.
    static ScreenRect RectNamed(World& world, const char* name) {
        Ref<SceneObject> o = world.FindByName(name);
        EXPECT_TRUE(o) << name;
        return o ? RectTransform::RectOf(*o) : ScreenRect{};
    }
    static bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
        const Vector2 a = inner.min(), b = inner.max(), lo = outer.min(), hi = outer.max();
        return a.x >= lo.x - 0.5f && a.y >= lo.y - 0.5f && b.x <= hi.x + 0.5f && b.y <= hi.y + 0.5f;
    }
    // The object of that name below `t`, active or not.
    static Ref<SceneObject> InSubtree(Transform& t, const std::string& name) {
        if (t.sceneObject().name() == name) return Ref<SceneObject>(&t.sceneObject());
        for (Transform* c : t.children()) {
            if (Ref<SceneObject> found = InSubtree(*c, name)) return found;
        }
        return {};
    }
    // The level's goal, added to the level's root when its template carries none.
    static LevelGoal& Goal() {
        Ref<Level> level = GameManager::Instance().currentLevel;
        Ref<LevelGoal> goal = level->GetComponent<LevelGoal>();
        return goal ? *goal : level->sceneObject().AddComponent<LevelGoal>();
    }
    ScratchDir dir{"woodline-hud"};
    AppSettings settings;
};

TEST_F(Hud, TheProgressBarFillsFromStartToEndAndHidesAtTheTable) {
    Application app(settings);
    AutoPlayer player(app.world(), false);
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    GameManager& gm = GameManager::Instance();
    runner.RunUntil([&] { return gm.woodManager && app.world().FindFirst<ProgressBar>(); }, 600);
    Ref<ProgressBar> bar = app.world().FindFirst<ProgressBar>();
    ASSERT_TRUE(bar);
    runner.Run(1);
    EXPECT_TRUE(bar->bar->activeSelf());
    EXPECT_LT(bar->slider->value, 0.02f); // the run has just begun

    float last = bar->slider->value;
    bool sawMiddle = false, shrank = false;
    runner.RunUntil(
        [&] {
            if (!gm.woodManager) return true;
            const float v = bar->slider->value;
            shrank |= v < last;
            sawMiddle |= v > 0.4f && v < 0.6f;
            last = v;
            return false;
        },
        5000);
    ASSERT_FALSE(gm.woodManager) << "the column never reached the table";
    EXPECT_TRUE(sawMiddle);
    EXPECT_FALSE(shrank);
    EXPECT_GT(last, 0.95f); // the front piece has passed the end volume
    runner.Run(1);
    EXPECT_FALSE(bar->bar->activeSelf());
    runner.Run(30);
    EXPECT_FALSE(bar->bar->activeSelf());
}

TEST_F(Hud, TheHandOnTheFirstLevelShowsOnePictureByThePointer) {
    Application app(settings);
    AutoPlayer player(app.world(), false);
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    Ref<Hand> hand = app.world().FindFirst<Hand>();
    ASSERT_TRUE(hand);
    ASSERT_EQ(hand->handSpriteRenderers.size(), 2u);
    int pressedFrames = 0, frames = 0;
    runner.RunUntil(
        [&] {
            const bool held = Input::GetPointer();
            pressedFrames += held;
            ++frames;
            EXPECT_EQ(hand->handSpriteRenderers[0]->enabled(), held) << frames;
            EXPECT_EQ(hand->handSpriteRenderers[1]->enabled(), !held) << frames;
            // During the run; the camera's glide to the table is tweened after the frame's callbacks,
            // so there the hand trails the camera by a frame.
            if (GameManager::Instance().woodManager) {
                const Vector3 s = Camera::Main()->WorldToScreenPoint(hand->transform().position());
                EXPECT_NEAR(s.x, Input::pointerPosition().x, 0.5f) << frames;
                EXPECT_NEAR(s.y, Input::pointerPosition().y, 0.5f) << frames;
                EXPECT_NEAR(s.z, hand->distance, 1e-3f) << frames;
            }
            return !GameManager::Instance().woodManager && frames > 60;
        },
        5000);
    EXPECT_GT(pressedFrames, 0);
    EXPECT_LT(pressedFrames, frames);
}

TEST_F(Hud, TheMirroringHandLeavesTheDraggedPieceInSight) {
    Application app(settings);
    AutoPlayer player(app.world(), false);
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    GameManager& gm = GameManager::Instance();
    Ref<Hand> hand = app.world().FindFirst<Hand>();
    ASSERT_TRUE(hand);
    int dragFrames = 0, covered = 0;
    runner.RunUntil(
        [&] {
            if (UIManager::Instance().generalPanels[UIManager::WinPanel]->activeSelf()) return true;
            if (!gm.endgame || !gm.endgame->offset) return false;
            ++dragFrames;
            // The dragged piece's middle on screen, traced back onto the shown picture's plane.
            Ref<Wood> wood = gm.endgame->offset->GetComponentsInSubtree<Wood>().front();
            Camera& camera = *Camera::Main();
            const Vector3 s = camera.WorldToScreenPoint(wood->meshRenderer->worldBounds().center());
            const Ray ray = camera.ScreenPointToRay({s.x, s.y});
            SpriteRenderer& picture = *hand->handSpriteRenderers[Input::GetPointer() ? 0 : 1];
            const Transform& t = picture.transform();
            const Vector3 normal = t.rotation() * Vector3(0, 0, 1);
            const float along = glm::dot(t.position() - ray.origin, normal) / glm::dot(ray.direction, normal);
            const Vector3 local = glm::inverse(t.rotation()) * (ray.origin + ray.direction * along - t.position());
            const Vector2 size = picture.size() * Vector2(t.lossyScale());
            const float u = local.x / size.x + 0.5f, v = local.y / size.y + 0.5f;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) return false;
            const Texture2D& tex = *picture.sprite;
            const Color texel = tex.GetPixel(static_cast<int32_t>(u * static_cast<float>(tex.width())),
                                             static_cast<int32_t>(v * static_cast<float>(tex.height())));
            covered += texel.a > 0.5f;
            return false;
        },
        5000);
    EXPECT_GT(dragFrames, 30);
    EXPECT_EQ(covered, 0) << "of " << dragFrames << " frames of dragging";
}

TEST_F(Hud, TheCanvasReferenceFollowsTheScreensShape) {
    struct Case {
        int32_t width, height;
    };
    for (const Case c : {Case{540, 960}, Case{1080, 2340}, Case{1536, 2048}, Case{1920, 1080}}) {
        settings.screenWidth = c.width;
        settings.screenHeight = c.height;
        Application app(settings);
        ASSERT_TRUE(app.Start());
        Ref<CanvasScaler> scaler = app.world().FindFirst<CanvasScaler>();
        ASSERT_TRUE(scaler);
        // The HUD is authored in 1920 units of height; the reference keeps the screen's shape.
        const float aspect = static_cast<float>(c.width) / static_cast<float>(c.height);
        EXPECT_NEAR(scaler->referenceResolution.x, 1920 * aspect, 0.5f) << c.width << "x" << c.height;
        EXPECT_EQ(scaler->referenceResolution.y, 1920.0f);
        const float h = static_cast<float>(c.height), w = static_cast<float>(c.width);
        EXPECT_NEAR(scaler->ComputeScale({w, h}), h / 1920, 1e-3f);
        // So the level caption keeps its size and place against the screen's height, centred.
        Ref<SceneObject> plate = app.world().FindByName("Level Caption Plate");
        ASSERT_TRUE(plate);
        const ScreenRect r = plate->GetComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(r.height, 110 * h / 1920, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(r.width, 420 * h / 1920, 0.5f);
        EXPECT_NEAR(r.center().x, w / 2, 0.5f);
        // Low enough to clear a phone's notch and status bar.
        EXPECT_NEAR(r.center().y, h - 190 * h / 1920, 0.5f);
    }
}

TEST_F(Hud, TheFirstLevelStartsWithItsGoalAndASwipeUntilTheFirstTouch) {
    struct Screen {
        int32_t width, height;
    };
    for (const Screen c : {Screen{540, 960}, Screen{1080, 2340}}) {
        SCOPED_TRACE(c.width);
        settings.screenWidth = c.width;
        settings.screenHeight = c.height;
        Application app(settings);
        AutoPlayer player(app.world(), false);
        app.SetLiveInput(&player);
        ASSERT_TRUE(app.Start());
        HeadlessRunner runner(app.world());
        LevelGoal& goal = Goal();
        goal.goal = "Paint the tops blue";
        goal.swatch = Color(0.1f, 0.3f, 0.9f, 1);
        runner.Run(1);
        Ref<SceneObject> hand = app.world().FindByName("Swipe Hand");
        ASSERT_TRUE(hand);
        Ref<SceneObject> start = UIManager::Instance().generalPanels[UIManager::StartPanel];
        ASSERT_TRUE(start->activeSelf()) << "the built-in player touched in the first frame";
        EXPECT_EQ(app.world().FindByName("Goal Line")->GetComponent<TextLabel>()->text, goal.goal);
        Ref<SceneObject> ring = app.world().FindByName("Swatch Ring");
        ASSERT_TRUE(ring->activeInHierarchy());
        EXPECT_EQ(app.world().FindByName("Swatch")->GetComponent<Image>()->color, goal.swatch);
        // The swatch sits on the goal's plate, clear of the line, and the plate on the screen.
        const ScreenRect plate = RectNamed(app.world(), "Goal Plate"), swatch = RectNamed(app.world(), "Swatch Ring");
        const ScreenRect line = RectNamed(app.world(), "Goal Line");
        EXPECT_TRUE(Inside(swatch, plate));
        EXPECT_GE(line.x, swatch.x + swatch.width);
        // Every plate of the goals, hints and payoffs fits the screen, shown now or not.
        const ScreenRect screen{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
        Transform& canvas = app.world().FindFirst<Canvas>()->transform();
        for (const char* name : {"Goal Plate", "Table Hint Plate", "Win Plate", "Stars", "Swipe Track"}) {
            Ref<SceneObject> o = InSubtree(canvas, name);
            ASSERT_TRUE(o) << name;
            EXPECT_TRUE(Inside(RectTransform::RectOf(*o), screen)) << name;
        }

        // The swipe moves until the first touch, then goes with the start panel.
        std::vector<float> xs;
        runner.RunUntil(
            [&] {
                if (!start->activeSelf()) return true;
                EXPECT_TRUE(hand->activeInHierarchy());
                xs.push_back(RectTransform::RectOf(*hand).center().x);
                return false;
            },
            600);
        ASSERT_FALSE(start->activeSelf());
        ASSERT_GE(xs.size(), 10u) << "too short a wait before the first touch to see the swipe";
        EXPECT_GT(*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()), c.width * 0.1f);
        EXPECT_FALSE(hand->activeInHierarchy());
        EXPECT_TRUE(app.world().FindFirst<GoalReadout>()->plate->activeInHierarchy()); // the goal lingers a moment
        KeyValueStore::Close();
    }
}

// The built-in player, held back for a while once the table is reached, as a newcomer watching the hint.
struct HesitantPlayer : InputSource {
    HesitantPlayer(World& world) : player(world, false) {}
    std::vector<PointerEvent> Poll(uint64_t frame) override {
        const bool atTable = GameManager::Instance().endgame && !GameManager::Instance().woodManager;
        if (atTable && waited < wait) {
            ++waited;
            return {};
        }
        return player.Poll(frame);
    }
    AutoPlayer player;
    int waited = 0, wait = 240;
};

TEST_F(Hud, TheTableHintsHandShowsTheDragAndStepsAsideForThePlayer) {
    Application app(settings);
    HesitantPlayer player(app.world());
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    GameManager& gm = GameManager::Instance();
    LevelGoal& goal = Goal();
    goal.tableHint = "Drag each piece onto a base";
    runner.RunUntil([&] { return !gm.woodManager; }, 5000);
    ASSERT_TRUE(gm.endgame);
    Ref<TableHint> hint = app.world().FindFirst<TableHint>(); // with the in-game panel, shown since the first touch
    ASSERT_TRUE(hint);
    Ref<SceneObject> plate = hint->plate, hand = hint->hand;
    EndGame& end = *gm.endgame;
    int handFrames = 0, dragFrames = 0;
    float nearestPiece = 1e9f, nearestBase = 1e9f;
    runner.RunUntil(
        [&] {
            if (end.doneCount > 0) return true;
            EXPECT_TRUE(plate->activeInHierarchy());
            EXPECT_EQ(hint->text->text, goal.tableHint);
            if (end.offset) {
                ++dragFrames;
                EXPECT_FALSE(hand->activeInHierarchy()) << "the hand would cover the dragged piece";
                return false;
            }
            if (!hand->activeInHierarchy()) return false;
            ++handFrames;
            // The fingertip is the picture's centre; it travels from a piece on its slot to a free base.
            const ScreenRect r = RectTransform::RectOf(*hand);
            const Vector2 tip = r.center();
            for (auto& holder : end.list) {
                const Vector3 s = Camera::Main()->WorldToScreenPoint(holder->transform().position());
                nearestPiece = std::min(nearestPiece, glm::length(Vector2(s.x, s.y) - tip));
            }
            for (auto& base : app.world().FindAllWithTag("Base")) {
                const Vector3 s = Camera::Main()->WorldToScreenPoint(base->transform().position());
                nearestBase = std::min(nearestBase, glm::length(Vector2(s.x, s.y) - tip));
            }
            return false;
        },
        3000);
    ASSERT_GT(end.doneCount, 0);
    EXPECT_GT(handFrames, 30);
    EXPECT_GT(dragFrames, 0);
    EXPECT_LT(nearestPiece, 3.0f);
    EXPECT_LT(nearestBase, 3.0f);
    runner.Run(1);
    EXPECT_FALSE(plate->activeInHierarchy()); // the first placed piece ends the lesson
    EXPECT_FALSE(hand->activeInHierarchy());
}

TEST_F(Hud, TheWinCountsTheScoreUpLightsItsStarsAndThrowsConfettiInFront) {
    Application app(settings);
    AutoPlayer player(app.world(), false);
    app.SetLiveInput(&player);
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    UIManager& ui = UIManager::Instance();
    Ref<SceneObject> win = ui.generalPanels[UIManager::WinPanel];
    runner.RunUntil([&] { return win->activeSelf(); }, 6000);
    ASSERT_TRUE(win->activeSelf());
    app.SetLiveInput(nullptr); // the player would press Next and reload the scene under the test
    const int32_t score = GameManager::Instance().totalPoint;
    Ref<ScoreCountUp> count = ui.point->GetComponent<ScoreCountUp>();
    ASSERT_TRUE(count);
    runner.Run(1);
    EXPECT_LT(count->shown, score);
    EXPECT_EQ(ui.point->text, "%" + std::to_string(count->shown));

    Ref<Confetti> confetti = app.world().FindFirst<Confetti>();
    ASSERT_TRUE(confetti);
    Ref<SceneObject> plate = app.world().FindByName("Win Plate");
    const auto order = app.world().FindFirst<Canvas>()->Elements();
    const auto at = [&](const SceneObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
    const std::vector<Transform*> pieces = confetti->transform().children();
    ASSERT_EQ(pieces.size(), static_cast<size_t>(confetti->count));
    EXPECT_GT(at(&pieces.front()->sceneObject()), at(plate.Get())); // drawn after the plate: in front of it
    int overPlate = 0;
    for (int i = 0; i < 120; ++i) {
        runner.Run(1);
        const ScreenRect p = RectTransform::RectOf(*plate);
        for (Transform* t : pieces) {
            overPlate += t->sceneObject().activeSelf() && p.Contains(RectTransform::RectOf(t->sceneObject()).center());
        }
    }
    EXPECT_GT(overPlate, 100);
    EXPECT_EQ(ui.point->text, "%" + std::to_string(score));
    int lit = 0;
    for (auto& star : count->stars)
        lit += star->color == count->litColor;
    EXPECT_EQ(lit, ScoreCountUp::Stars(score, count->thresholds));
    EXPECT_GE(lit, 1);
}

} // namespace
