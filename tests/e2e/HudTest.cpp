// The HUD of the real main scene while the built-in player plays the first level: the run's progress
// bar, the tutorial hand and the canvas fitted to the screen's shape.
#include <gtest/gtest.h>

#include <filesystem>

#include "AutoPlayer.h"
#include "game/flow/GameManager.h"
#include "game/flow/Hand.h"
#include "game/flow/ProgressBar.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

class Hud : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("woodline-hud-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        settings.seed = 3;
        settings.dataDir = dir.string();
    }
    void TearDown() override {
        KeyValueStore::Close();
        fs::remove_all(dir);
    }
    fs::path dir;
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

} // namespace
