// The value debugger and its rows, drawn in a headless immediate-GUI layer on a 540 x 960 screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <string>
#include <vector>

#include "corekit/gui/GUIDebugger.h"
#include "platform/assets/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/ui/GuiLayer.h"
#include "tests/common/ScratchDir.h"
#include "tests/ui/UiFixture.h"

using namespace Engine;
using CoreKit::GUIDebugger;

namespace {

// Holds an open GUI world with one debugger in it. Script events are placed at absolute frame
// numbers, so tests must advance the world through Run, which keeps the frame counter right.
class Debugger : public UiTest::UiWorld {
protected:
    // A tap on the toggle button in the top-right corner (input counts y from the bottom), and the
    // frames until the GUI has seen its release.
    void TapToggle() {
        // The point is 20 units from the right and top edges of the 540 x 960 screen. Press and
        // release fall in separate frames, and the four frames run below leave two more after the
        // release.
        script.Add(frame + 1, {PointerAction::Down, {520, 940}});
        script.Add(frame + 2, {PointerAction::Up, {520, 940}});
        Run(4);
    }
    void Run(int n) {
        RunFrames(n);
        // If the counter fell behind the world, the next tap would be scheduled for frames that
        // have already passed.
        frame += static_cast<uint64_t>(n);
    }
    uint64_t frame = 0; // the last frame run; the world counts from 1
    GuiLayer gui{world};
    // Members are initialised in the order of declaration, so the GUI layer exists before the
    // debugger is created.
    GUIDebugger& debugger = world.CreateObject("GUIDebugger").AddComponent<GUIDebugger>();
    std::vector<std::string> fetched;
};

TEST_F(Debugger, SettingsComeFromTheAssetAndShapeTheLayout) {
    EXPECT_EQ(debugger.guiDebugSettings.guiItemHeight, 72);
    EXPECT_EQ(debugger.guiDebugSettings.guiItemWidth, 144);
    EXPECT_EQ(debugger.guiDebugSettings.guiStyle.fontSize, 24);
    EXPECT_EQ(debugger.guiDebugSettings.guiStyle.padding, (RectOffset{8, 8, 6, 6}));
    ASSERT_EQ(debugger.guiLayoutOptions.size(), 2u);
    EXPECT_EQ(debugger.guiLayoutOptions[0], CoreKit::GUILayoutOption::Height(72));
    EXPECT_EQ(debugger.guiLayoutOptions[1], CoreKit::GUILayoutOption::Width(144));
}

TEST_F(Debugger, IndicesCountOnAcrossClearAndRemoveOfAnUnknownIndexIsIgnored) {
    int32_t a = -1, b = -1, c = -1, d = -1;
    debugger.AddInt(
        "a", [] { return 1; }, a);
    debugger.AddBool(
        "b", [] { return true; }, b);
    debugger.AddString(
        "c", [] { return std::string("x"); }, c);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    Log::Clear();
    debugger.Remove(7);
    EXPECT_EQ(debugger.RowCount(), 3u);
    EXPECT_TRUE(Log::Entries().empty());
    debugger.Clear();
    EXPECT_EQ(debugger.RowCount(), 0u);
    debugger.AddFloat(
        "d", [] { return 1.5f; }, d);
    EXPECT_EQ(d, 3);
}

TEST_F(Debugger, RowsAreFetchedOnlyWhileOpenInTheOrderOfAdding) {
    int32_t index = 0;
    for (const char* name : {"zero", "one", "two"}) {
        debugger.AddString(
            name,
            [this, name] {
                fetched.push_back(name);
                return std::string(name);
            },
            index);
    }
    Run(3);
    EXPECT_TRUE(fetched.empty()); // closed: only the button is drawn

    TapToggle();
    ASSERT_TRUE(debugger.isOpened);
    fetched.clear();
    debugger.Remove(1);
    Run(1);
    EXPECT_EQ(fetched, (std::vector<std::string>{"zero", "two"}));

    // A tap beside the button does nothing; a second tap on it closes the list, and Clear closes it too.
    script.Add(frame + 1, {PointerAction::Down, {470, 940}});
    script.Add(frame + 2, {PointerAction::Up, {470, 940}});
    Run(4);
    EXPECT_TRUE(debugger.isOpened);
    TapToggle();
    EXPECT_FALSE(debugger.isOpened);
    fetched.clear();
    Run(1);
    EXPECT_TRUE(fetched.empty());
    TapToggle();
    EXPECT_TRUE(debugger.isOpened);
    debugger.Clear();
    EXPECT_FALSE(debugger.isOpened);
}

TEST(DebuggerButton, CoversTheTopRightSquare) { EXPECT_EQ(GUIDebugger::ButtonRect(1080), (GuiRect{1017, 0, 63, 63})); }

// A locale that writes a decimal comma, like many devices do.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

class Rows : public ::testing::Test {
protected:
    // The new locale owns the facet and deletes it with its last copy, so there is no delete here.
    // The call returns the previous global locale, which is kept for TearDown.
    void SetUp() override { saved = std::locale::global(std::locale(std::locale::classic(), new CommaPoint)); }
    // The global locale belongs to the whole process; left in place, it would put commas into the
    // numbers of later tests.
    void TearDown() override { std::locale::global(saved); }
    std::locale saved;
    CoreKit::GUIStyleSettings style;
};

TEST_F(Rows, ValueTextsByType) {
    using namespace CoreKit;
    EXPECT_EQ(BoolGUI(
                  "b", [] { return true; }, {}, style)
                  .GetValue(),
              "True");
    EXPECT_EQ(BoolGUI(
                  "b", [] { return false; }, {}, style)
                  .GetValue(),
              "False");
    EXPECT_EQ(IntGUI(
                  "i", [] { return -42; }, {}, style)
                  .GetValue(),
              "-42");
    EXPECT_EQ(StringGUI(
                  "s", [] { return std::string("oak"); }, {}, style)
                  .GetValue(),
              "oak");
    EXPECT_EQ(StringGUI("s", nullptr, {}, style).GetValue(), ""); // no value function: nothing to show
    // The float follows the device's locale; the vectors always write a point.
    EXPECT_EQ(FloatGUI(
                  "f", [] { return 2.5f; }, {}, style)
                  .GetValue(),
              "2,5");
    EXPECT_EQ(Vector2GUI(
                  "v",
                  [] {
                      return Vector2{0.25f, -1};
                  },
                  {}, style)
                  .GetValue(),
              "X:0.25 Y:-1");
    EXPECT_EQ(Vector3GUI(
                  "v",
                  [] {
                      return Vector3{1.5f, -2, 0};
                  },
                  {}, style)
                  .GetValue(),
              "X:1.5 Y:-2 Z:0");
    EXPECT_EQ(GenericGUI<double>(
                  "g", [] { return 0.125; }, {}, style)
                  .GetValue(),
              "0,125");
}

TEST_F(Rows, ARowDrawsItsLabelAndValueSideBySideAtTheFixedSize) {
    World world;
    Input input{world};
    GuiLayer gui{world};
    struct Host : Component {
        std::unique_ptr<IGUI> row;
        GuiRect group;
        void OnImmediateGui() override {
            row->DrawRow();
            group = Gui::LastRect();
        }
    };
    Host& host = world.CreateObject("host").AddComponent<Host>();
    style.margin = {4, 6, 0, 0};
    host.row = std::make_unique<CoreKit::IntGUI>(
        "n", [] { return 3; }, std::vector{CoreKit::GUILayoutOption::Height(72), CoreKit::GUILayoutOption::Width(144)},
        style);
    world.RunFrame(1.0 / 60);
    // Two cells of 144 x 72, each with its margins, make up the row's group.
    EXPECT_EQ(host.group, (GuiRect{0, 0, 2 * (4 + 144 + 6), 72}));
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir / "resources");
        AssetPaths::SetRoot(dir);
        Log::Clear();
    }
    void TearDown() override { AssetPaths::SetRoot({}); }
    ScratchDir dir{"woodline-guisettings"};
};

TEST_F(Settings, AMissingOrMalformedAssetLogsOneErrorAndGivesTheDefaults) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "GUIDebugSettings.json"},                     // missing
        {"{\"guiItemWidth\": \"wide\"}", "/guiItemWidth"}, // wrong type
        {"{\"guiStyle\": {\"margin\": {\"left\": 1.5}}}", "/guiStyle/margin/left"},
        {"{\"guiItemHeigth\": 70}", "/guiItemHeigth"},     // misspelt field
        {"{\"guiItemHeight\": ", "GUIDebugSettings.json"}, // cut short
    };
    for (const auto& [text, named] : cases) {
        std::filesystem::remove(dir / "resources/GUIDebugSettings.json");
        if (!text.empty()) std::ofstream(dir / "resources/GUIDebugSettings.json") << text;
        Log::Clear();
        CoreKit::GUIDebugSettings s = CoreKit::GUIDebugSettings::Load();
        EXPECT_EQ(s.guiItemHeight, 72) << text;
        EXPECT_EQ(s.guiItemWidth, 144) << text;
        EXPECT_EQ(s.guiStyle.fontSize, 24) << text;
        EXPECT_EQ(s.guiStyle.margin, RectOffset{}) << text;
        const auto entries = Log::Entries();
        ASSERT_EQ(entries.size(), 1u) << text;
        EXPECT_EQ(entries[0].level, LogLevel::Error);
        EXPECT_NE(entries[0].message.find(named), std::string::npos) << entries[0].message;
    }
}

} // namespace
