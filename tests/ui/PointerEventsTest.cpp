#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "UiFixture.h"
#include "platform/core/Log.h"

using namespace Engine;
using ::testing::ElementsAre;
using UiTest::Recorder;

namespace {

class UiPointer : public UiTest::UiWorld {};

TEST_F(UiPointer, PressAndReleaseInPlaceClicksWithoutDragging) {
    Target("Panel", 0, 0, 540, 960);
    script.Add(1, {PointerAction::Down, {200, 300}});
    script.Add(3, {PointerAction::Up, {200, 300}});
    RunFrames(3);
    // The enter comes first even though no move was scripted: a press also updates what the
    // pointer is over.
    EXPECT_THAT(Names(), ElementsAre("Panel enter", "Panel down", "Panel up", "Panel click"));
    EXPECT_EQ(log[1].data.pressPosition, Vector2(200, 300));
    EXPECT_EQ(log[3].data.clickCount, 1);
    EXPECT_FALSE(log[3].data.dragging);
}

TEST_F(UiPointer, MovesUnderTheThresholdStillClick) {
    Target("Panel", 0, 0, 540, 960);
    script.Add(1, {PointerAction::Down, {100, 100}});
    // The distance is sqrt(6 * 6 + 8 * 8) = 10, so the threshold must be compared with a strict
    // greater-than.
    script.Add(2, {PointerAction::Move, {106, 108}}); // exactly 10 pixels away: not past the threshold
    script.Add(3, {PointerAction::Up, {106, 108}});
    RunFrames(3);
    EXPECT_THAT(Names(), ElementsAre("Panel enter", "Panel down", "Panel up", "Panel click"));
}

TEST_F(UiPointer, DragPastThresholdBeginsDragsWithStepDeltasAndEndsWithoutClick) {
    Target("Panel", 0, 0, 540, 960);
    script.Add(1, {PointerAction::Down, {100, 100}});
    // Five pixels from the press is too little to start a drag, so this move logs nothing, yet it
    // still becomes the base for the next delta.
    script.Add(2, {PointerAction::Move, {105, 100}});
    script.Add(3, {PointerAction::Move, {115, 100}});
    script.Add(4, {PointerAction::Move, {125, 103}});
    // A second move in the same frame must arrive as its own drag event. Merging the two would
    // give one delta of (5, 3) in place of (10, 3) and (-5, 0).
    script.Add(4, {PointerAction::Move, {120, 103}});
    script.Add(5, {PointerAction::Up, {120, 103}});
    RunFrames(5);
    // One move crosses the threshold and yields both begin-drag and the first drag. At the end, up
    // comes before end-drag and no click follows. This is an ASSERT because the lines below index
    // the log up to 7.
    ASSERT_THAT(Names(), ElementsAre("Panel enter", "Panel down", "Panel begin-drag", "Panel drag", "Panel drag",
                                     "Panel drag", "Panel up", "Panel end-drag"));
    EXPECT_EQ(log[3].data.delta, Vector2(10, 0)); // since the move in frame 2, not since the press
    EXPECT_EQ(log[4].data.delta, Vector2(10, 3));
    EXPECT_EQ(log[5].data.delta, Vector2(-5, 0));
    EXPECT_EQ(log[5].data.position, Vector2(120, 103));
    EXPECT_EQ(log[5].data.pressPosition, Vector2(100, 100));
    // The dragging flag is still set while end-drag is delivered, and is not cleared beforehand.
    EXPECT_TRUE(log[7].data.dragging);
}

TEST_F(UiPointer, LeavingThePressedTargetExitsAndReleasingElsewhereDoesNotClick) {
    Target("Left", 0, 0, 270, 960);
    Target("Right", 270, 0, 270, 960);
    script.Add(1, {PointerAction::Down, {100, 500}});
    script.Add(2, {PointerAction::Move, {104, 500}});
    script.Add(3, {PointerAction::Move, {400, 500}});
    script.Add(4, {PointerAction::Up, {400, 500}});
    RunFrames(4);
    EXPECT_THAT(Names(), ElementsAre("Left enter", "Left down", "Left exit", "Right enter", "Left begin-drag",
                                     "Left drag", "Left up", "Left end-drag"));
    EXPECT_EQ(log[2].data.position, Vector2(400, 500));
}

TEST(UiHitOrder, FrontmostRaycastTargetWins) {
    struct Case {
        const char* name;
        void (*change)(Image& back, Image& front, Canvas& canvas, Canvas& other);
        const char* receiver;
    };
    const Case cases[] = {
        {"later sibling is in front", [](Image&, Image&, Canvas&, Canvas&) {}, "Front"},
        {"disabled image lets it through", [](Image&, Image& f, Canvas&, Canvas&) { f.SetEnabled(false); }, "Back"},
        {"non-raycast image lets it through", [](Image&, Image& f, Canvas&, Canvas&) { f.raycastTarget = false; },
         "Back"},
        {"inactive object lets it through",
         [](Image&, Image& f, Canvas&, Canvas&) { f.sceneObject().SetActive(false); }, "Back"},
        {"higher canvas sort order is in front", [](Image&, Image&, Canvas&, Canvas& o) { o.sortOrder = 1; }, "Other"},
        {"lower canvas sort order is behind", [](Image&, Image&, Canvas&, Canvas& o) { o.sortOrder = -1; }, "Front"},
    };
    for (const auto& c : cases) {
        World world;
        Input input(world);
        EventSystem events(world, input);
        std::vector<UiTest::Received> got;
        auto make = [&](SceneObject& parent, const char* name) -> Image& {
            SceneObject& o = world.CreateObject(name);
            o.transform().SetParent(&parent.transform());
            auto& rt = o.AddComponent<RectTransform>();
            rt.anchorMin = {0, 0};
            rt.anchorMax = {1, 1};
            rt.sizeDelta = {0, 0};
            o.AddComponent<Recorder>().log = &got;
            return o.AddComponent<Image>();
        };
        // The second canvas comes first, so only its sort order can put it in front.
        SceneObject& otherRoot = world.CreateObject("OtherCanvas");
        Canvas& other = otherRoot.AddComponent<Canvas>();
        make(otherRoot, "Other");
        SceneObject& root = world.CreateObject("Canvas");
        Canvas& canvas = root.AddComponent<Canvas>();
        Image& back = make(root, "Back");
        Image& front = make(root, "Front");
        c.change(back, front, canvas, other);
        input.Queue({PointerAction::Down, {50, 50}});
        world.RunFrame(1.0 / 60);
        std::vector<std::string> downs;
        for (auto& r : got) {
            if (r.what.ends_with(" down")) downs.push_back(r.what);
        }
        EXPECT_THAT(downs, ElementsAre(std::string(c.receiver) + " down")) << c.name;
        EXPECT_EQ(events.Raycast({50, 50}), world.FindByName(c.receiver).Get()) << c.name;
    }
}

TEST_F(UiPointer, ChildWithoutHandlersPassesToNearestAncestorAndEveryHandlerOnItRuns) {
    Image& parent = Target("Parent", 0, 0, 300, 300);
    parent.sceneObject().AddComponent<Recorder>().log = &log; // a second handler on the same object
    SceneObject& child = Element("Child", 10, 10, 50, 50, &parent.sceneObject());
    // The child can be hit through its Image but has no handler, so both enter and down have to go
    // up to Parent.
    child.AddComponent<Image>();
    script.Add(1, {PointerAction::Down, {20, 20}});
    RunFrames(1);
    EXPECT_THAT(Names(), ElementsAre("Parent enter", "Parent enter", "Parent down", "Parent down"));
    // The event keeps both ends apart: hitObject is what lies under the pointer, pointerPress is
    // the ancestor whose handlers took the press.
    EXPECT_EQ(log[2].data.hitObject.Get(), &child);
    EXPECT_EQ(log[2].data.pointerPress.Get(), &parent.sceneObject());
}

TEST_F(UiPointer, DisablingThePressedImageStopsItsEvents) {
    Image& panel = Target("Panel", 0, 0, 540, 960);
    script.Add(1, {PointerAction::Down, {100, 100}});
    script.Add(2, {PointerAction::Move, {150, 100}});
    script.Add(3, {PointerAction::Move, {200, 100}});
    script.Add(4, {PointerAction::Up, {200, 100}});
    RunFrames(2);
    // The drag is already under way here. Only the Image is disabled, not the Recorder, and still
    // neither drag, up, end-drag nor exit is logged afterwards.
    panel.SetEnabled(false);
    RunFrames(2);
    EXPECT_THAT(Names(), ElementsAre("Panel enter", "Panel down", "Panel begin-drag", "Panel drag"));
}

struct Throwing : Component, IPointerDownHandler {
    void OnPointerDown(const PointerEventData&) override { throw std::runtime_error("boom"); }
};
struct ThrowingOther : Component, IPointerDownHandler {
    void OnPointerDown(const PointerEventData&) override { throw 7; }
};

TEST_F(UiPointer, FailingHandlerIsLoggedAndTheOthersStillRun) {
    Image& panel = Target("Panel", 0, 0, 540, 960);
    panel.sceneObject().AddComponent<Throwing>();
    panel.sceneObject().AddComponent<ThrowingOther>();
    panel.sceneObject().AddComponent<Recorder>().log = &log;
    Log::Clear();
    script.Add(1, {PointerAction::Down, {100, 100}});
    RunFrames(1);
    EXPECT_THAT(Names(), ElementsAre("Panel enter", "Panel enter", "Panel down", "Panel down"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Throwing.OnPointerDown on 'Panel' failed: boom"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "ThrowingOther.OnPointerDown on 'Panel' failed: unknown exception"));
}

} // namespace
