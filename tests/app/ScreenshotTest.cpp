#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stb/stb_image.h>

#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/input/PointerScript.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Top-left origin, as the file stores it.
    std::array<int, 3> At(int x, int y) const {
        const unsigned char* p =
            &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

Png Load(const fs::path& file) {
    Png png;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which At relies on; channels only
    // receives the file's own count.
    unsigned char* data = stbi_load(file.c_str(), &png.width, &png.height, &channels, 4);
    // An unreadable file gives an image without pixels.
    if (!data) return png;
    png.rgba.assign(data, data + static_cast<size_t>(png.width) * static_cast<size_t>(png.height) * 4);
    stbi_image_free(data);
    return png;
}

void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance, const char* what) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tolerance) << what << " channel " << i;
}

class DemoScreenshot : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {}
    void TearDown() override { fs::remove_all(dir); }
    Engine::ScratchDir dir{"woodline-shot"};
};

// Mesa keeps allocations of its own until exit; leak checks of the game binary would only report those.
constexpr const char* Quiet = "ASAN_OPTIONS=detect_leaks=0 ";

TEST_P(DemoScreenshot, ShowsTheLitSceneTheHudAndTheGui) {
    fs::path shot = dir / "demo.png";
    std::string run = std::string(WOODLINE_EXE) + " --scene demo --frames 40 --data-dir " + dir.String() +
                      " --screenshot " + shot.string();
    std::string how = GetParam();
    std::string cmd =
        how == std::string("xvfb")
            ? std::string("env -u WAYLAND_DISPLAY ") + Quiet + "xvfb-run -a -s '-screen 0 1200x2000x24' " + run
            : std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ") + Quiet + run;
    int status = std::system((cmd + " > " + (dir / "out.txt").string() + " 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    Png png = Load(shot);
    ASSERT_EQ(png.width, 540);
    ASSERT_EQ(png.height, 960);
    ExpectNear(png.At(270, 300), {199, 219, 235}, 12, "sky");
    auto wood = png.At(110, 500);
    EXPECT_GT(wood[0], wood[1]) << "box front face";
    EXPECT_GT(wood[1], wood[2]) << "box front face";
    EXPECT_GT(wood[0], 110) << "box front face";
    auto steel = png.At(412, 540);
    EXPECT_LT(std::abs(steel[0] - steel[2]), 24) << "the steel ball is grey";
    auto highlight = png.At(401, 486);
    EXPECT_GT(highlight[0] + highlight[1] + highlight[2], 600) << "metallic highlight";
    ExpectNear(png.At(200, 830), {219, 107, 76}, 20, "HUD button");
    ExpectNear(png.At(30, 60), {76, 184, 107}, 20, "immediate GUI button");
}

INSTANTIATE_TEST_SUITE_P(Drivers, DemoScreenshot, ::testing::Values("xvfb", "offscreen"));

// The built-in player finishes its level long before the frame asked for: the run ends there and
// still leaves its last frame, with the win panel's green button.
TEST(LevelScreenshot, ARunThatEndsEarlyWritesItsLastFrame) {
    const Engine::ScratchDir dir{"woodline-level-shot"};
    fs::path shot = dir / "level.png";
    std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ") + Quiet +
                      WOODLINE_EXE + " --autoplay --levels 1 --frames 100000 --seed 3 --data-dir " + dir.String() +
                      " --screenshot " + shot.string() + " > " + (dir / "out.txt").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    Png png = Load(shot);
    ASSERT_EQ(png.width, 540);
    ASSERT_EQ(png.height, 960);
    auto next = png.At(270, 810);
    EXPECT_GT(next[1], next[0] + 60) << "the Next button";
    EXPECT_GT(next[1], next[2] + 30) << "the Next button";
    // The first star is lit and stands on its legs, point up: canvas pictures are not drawn upside down.
    auto tip = png.At(175, 238), notch = png.At(175, 285);
    EXPECT_GT(tip[0], 200) << "the first star's upper point";
    EXPECT_LT(tip[2], 120) << "the first star's upper point";
    EXPECT_LT(notch[0], 150) << "between the first star's legs";
}

TEST(DemoScene, TheButtonChangesTheCaption) {
    const Engine::ScratchDir dir{"woodline-demo"};
    Engine::AppSettings s;
    s.dataDir = dir.String();
    s.startScene = "scenes/demo.scene.json";
    Engine::Application app(s);
    ASSERT_TRUE(app.Start());
    auto button = app.world().FindByName("Change Button");
    ASSERT_TRUE(button);
    Engine::Vector2 at = Engine::RectTransform::RectOf(*button).center();
    Engine::PointerScript script;
    script.Add(5, {Engine::PointerAction::Down, at});
    script.Add(6, {Engine::PointerAction::Up, at});
    app.SetLiveInput(&script);
    Engine::HeadlessRunner(app.world()).Run(10);
    EXPECT_EQ(app.world().FindByName("Caption")->GetComponent<Engine::TextLabel>()->text,
              "Pine, <b>steel</b> and sawdust");
}

} // namespace
