#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"
#include "platform/ui/GuiLayer.h"
#include "platform/ui/GuiTextures.h"
#include "platform/ui/TextLabel.h"

using namespace Engine;

namespace {

// Draws a text button and a texture button and a row of two fixed-size labels every pass.
struct Panel : Component {
    int textClicks = 0, textureClicks = 0;
    GuiRect first, second;
    void OnImmediateGui() override {
        if (Gui::Button(GuiRect{40, 40, 200, 80}, "Go")) ++textClicks;
        if (Gui::Button(GuiRect{540 - 63, 0, 63, 63}, nullptr)) ++textureClicks;
        GuiStyle row;
        row.padding = {5, 0, 0, 0};
        Gui::BeginHorizontal(row);
        GuiStyle cell = Gui::LabelStyle();
        cell.fixedWidth = 144;
        cell.fixedHeight = 72;
        cell.margin = {4, 6, 0, 0};
        Gui::Label("Speed", cell);
        // LastRect describes the control issued just before, so it has to be read before the next
        // label.
        first = Gui::LastRect();
        Gui::Label("2.5", cell);
        second = Gui::LastRect();
        Gui::EndHorizontal();
    }
};

class UiGui : public UiTest::UiWorld {
protected:
    GuiLayer gui{world};
    Panel& panel = world.CreateObject("Debug").AddComponent<Panel>();
};

TEST_F(UiGui, HeadlessButtonsClickOnReleaseOverThem) {
    // Input counts from the bottom: y 960 - 80 lies inside the button at the top-left.
    script.Add(3, {PointerAction::Down, {100, 880}});
    script.Add(5, {PointerAction::Up, {100, 880}});
    // The release is due in frame 5, so after four frames the button is held down and must not
    // have clicked yet.
    RunFrames(4);
    EXPECT_EQ(panel.textClicks, 0);
    RunFrames(1);
    EXPECT_EQ(panel.textClicks, 1);

    // A press and release within one frame still clicks; a press that ends elsewhere does not.
    script.Add(7, {PointerAction::Down, {500, 940}});
    script.Add(7, {PointerAction::Up, {500, 940}});
    script.Add(10, {PointerAction::Down, {100, 880}});
    script.Add(11, {PointerAction::Move, {400, 500}});
    script.Add(12, {PointerAction::Up, {400, 500}});
    // Runs through frame 13, past the release at 400, 500. The text button, pressed in frame 10,
    // must not count that as a click.
    RunFrames(8);
    EXPECT_EQ(panel.textureClicks, 1);
    EXPECT_EQ(panel.textClicks, 1);
}

TEST_F(UiGui, HorizontalGroupPlacesFixedSizeLabelsSideBySide) {
    RunFrames(1);
    // The x of 9 is the row's left padding of 5 plus the label's left margin of 4.
    EXPECT_EQ(panel.first, (GuiRect{9, 0, 144, 72}));
    // The first label ends at 153; its right margin of 6 and the next left margin of 4 add up
    // rather than overlap, giving 163.
    EXPECT_EQ(panel.second, (GuiRect{9 + 144 + 6 + 4, 0, 144, 72}));
}

TEST_F(UiGui, OutsideAPassGuiCallsDoNothing) {
    Log::Clear();
    // No frame has run here, so no pass is open: the button reports no click and the label is
    // ignored.
    EXPECT_FALSE(Gui::Button(GuiRect{0, 0, 10, 10}, "x"));
    Gui::Label("ignored");
    EXPECT_FALSE(Gui::InPass());
}

TEST_F(UiGui, CanvasesDrawImagesAndLabelsOnlyWhenAsked) {
    canvasObject.AddComponent<CanvasScaler>().referenceResolution = {1080, 1920};
    SceneObject& caption = Element("Caption", 20, 800, 500, 120);
    auto& plate = caption.AddComponent<Image>();
    plate.color = Color(0.95f, 0.92f, 0.86f, 1);
    plate.cornerRadius = 40;
    auto& text = world.CreateObject("Text").AddComponent<TextLabel>();
    text.transform().SetParent(&caption.transform());
    text.text = "Level <b>1</b>";
    RunFrames(1);
    EXPECT_EQ(gui.LastVertexCount(), 0u); // headless computes no drawing by default

    gui.drawHeadless = true;
    RunFrames(1);
    const size_t withText = gui.LastVertexCount();
    EXPECT_GT(withText, 0u);
    // The plate image is still drawn, so the count is only required to fall below the one with
    // text.
    text.text.clear();
    RunFrames(1);
    EXPECT_LT(gui.LastVertexCount(), withText);
}

TEST_F(UiGui, LayersOfEveryWorldShareTheFontsAndNeedNoFrameToGo) {
    {
        World idle;
        GuiLayer unused{idle}; // never runs a frame: makes no context, leaves nothing behind
    }
    World other;
    GuiLayer otherGui{other};
    // The same panel as in the fixture's world, so equal vertex counts mean equal drawing.
    other.CreateObject("Debug").AddComponent<Panel>();
    gui.drawHeadless = otherGui.drawHeadless = true;
    // Asked before this layer has run a frame, so it has to answer without one.
    EXPECT_FALSE(otherGui.WantsPointer());
    RunFrames(1);
    // RunFrames steps the fixture's world only, so the other world is stepped by hand.
    other.RunFrame(1.0 / 60);
    EXPECT_GT(gui.LastVertexCount(), 0u);
    EXPECT_EQ(otherGui.LastVertexCount(), gui.LastVertexCount()) << "the same glyphs in both worlds";
}

TEST(UiTextLabel, BoldTagsSplitRuns) {
    using Run = TextLabel::Run;
    EXPECT_THAT(TextLabel::ParseRuns("Toggle to <b>On</b>!", true),
                ::testing::ElementsAre(Run{"Toggle to ", false}, Run{"On", true}, Run{"!", false}));
    EXPECT_THAT(TextLabel::ParseRuns("<b>a<b>b</b>c</b>d", true),
                ::testing::ElementsAre(Run{"abc", true}, Run{"d", false}));
    EXPECT_THAT(TextLabel::ParseRuns("<b>x</b>", false), ::testing::ElementsAre(Run{"<b>x</b>", false}));
    EXPECT_THAT(TextLabel::ParseRuns("a</b>b", true), ::testing::ElementsAre(Run{"ab", false}));
}

} // namespace
