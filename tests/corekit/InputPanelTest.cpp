#include <gtest/gtest.h>

#include "corekit/input/InputPanel.h"
#include "platform/input/PointerScript.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

namespace {

class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        auto& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        auto& obj = world.CreateObject("InputPanel");
        obj.transform().SetParent(&canvas.transform(), false);
        auto& rect = obj.AddComponent<RectTransform>();
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        obj.AddComponent<Image>();
        panel = &obj.AddComponent<CoreKit::InputPanel>();
        panel->onDragDelta.AddListener([this](const Vector2& d) { log.push_back("delta " + Text(d)); });
        panel->onDragPosition.AddListener([this](const Vector2&) { log.push_back("position"); });
        panel->onDragFullInfo.AddListener(
            [this](const PointerEventData& d) { log.push_back("drag record " + Text(d.delta)); });
        panel->onPointDownPosition.AddListener([this](const Vector2& p) { log.push_back("down " + Text(p)); });
        panel->onPointerDownEvent.AddListener([this] { log.push_back("down"); });
        panel->onPointerUpEvent.AddListener([this] { log.push_back("up"); });
        input.SetSource(&script);
    }
    static std::string Text(const Vector2& v) {
        return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.RunFrame(1.0 / 60);
    }

    World world;
    Input input{world};
    EventSystem events{world, input};
    PointerScript script;
    CoreKit::InputPanel* panel = nullptr;
    std::vector<std::string> log;
};

TEST_F(Panel, DragStepsAreScaledToAScreen1536Wide) {
    input.SetScreenSize(768, 1024);
    script.Add(1, {PointerAction::Down, {100, 100}});
    script.Add(2, {PointerAction::Move, {115, 100}}); // past the threshold: the first drag step
    script.Add(3, {PointerAction::Move, {125, 105}});
    script.Add(4, {PointerAction::Up, {125, 105}});
    Frames(5);
    const std::vector<std::string> expected = {
        "down 200,200", "down",     "delta 30,0",       "position", "drag record 15,0",
        "delta 20,10",  "position", "drag record 10,5", "up"};
    EXPECT_EQ(log, expected);
}

TEST_F(Panel, APressWithoutMovingRaisesNoDragAndDisableSilencesThePanel) {
    input.SetScreenSize(1536, 2048);
    script.Add(1, {PointerAction::Down, {10, 10}});
    script.Add(2, {PointerAction::Up, {10, 10}});
    script.Add(5, {PointerAction::Down, {10, 10}});
    script.Add(6, {PointerAction::Up, {10, 10}});
    // Only the first press falls into these frames; the second, at 5 and 6, comes while the panel
    // is disabled.
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,10", "down", "up"}));
    panel->Disable();
    Frames(4);
    EXPECT_EQ(log.size(), 3u);
    panel->Enable();
    // Seven frames have run, so frame 9 is still ahead and lies within the next three. No release
    // is scripted, which makes "down" the last entry.
    script.Add(9, {PointerAction::Down, {10, 10}});
    Frames(3);
    EXPECT_EQ(log.back(), "down");
}

} // namespace
