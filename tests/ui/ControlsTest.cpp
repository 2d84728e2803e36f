/*
 * Checks sliders, buttons and event triggers, partly through direct calls and partly through
 * scripted pointer input. Tests queue pointer actions on the fixture's script under frame numbers,
 * and RunFrames must reach those frames before results are read. MakeSlider builds the slider's
 * object tree and records each reported value in a list that the tests compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Slider.h"

using namespace Engine;
using ::testing::ElementsAre;

namespace {

class UiControls : public UiTest::UiWorld {
protected:
    // A 200-wide track at x 100..300 with a 20-wide handle.
    Slider& MakeSlider() {
        SceneObject& s = Element("Slider", 100, 100, 200, 40);
        s.AddComponent<Image>();
        SceneObject& area = Element("HandleArea", 0, 0, 200, 40, &s);
        area.GetComponent<RectTransform>()->anchorMax = {1, 1};
        area.GetComponent<RectTransform>()->sizeDelta = {0, 0};
        SceneObject& handle = Element("Handle", 0, 0, 20, 0, &area);
        auto& hrt = *handle.GetComponent<RectTransform>();
        // The handle spans the area's full height, hence its own height of 0. Horizontally the
        // slider places it through the x anchor, as the check on anchorMin.x shows.
        hrt.anchorMax = {0, 1};
        hrt.pivot = {0.5f, 0.5f};
        handle.AddComponent<Image>();
        Slider& slider = s.AddComponent<Slider>();
        slider.handleRect = &hrt;
        slider.onValueChanged.AddListener([this](float v) { changes.push_back(v); });
        return slider;
    }
    std::vector<float> changes;
};

TEST_F(UiControls, SliderClampsAndReportsOnlyChanges) {
    Slider& slider = MakeSlider();
    slider.SetRange(-1, 3);
    struct Step {
        float set;
        float value;
    };
    // Setting the present value again is silent, also after clamping: the second 2.25 and the -9,
    // which clamps to the -1 already reached, add nothing. Six sets give four changes.
    const Step steps[] = {{2.25f, 2.25f}, {2.25f, 2.25f}, {5, 3}, {-0.5f, -0.5f}, {-7, -1}, {-9, -1}};
    for (const auto& s : steps) {
        slider.SetValue(s.set);
        EXPECT_EQ(slider.value, s.value) << s.set;
    }
    EXPECT_THAT(changes, ElementsAre(2.25f, 3, -0.5f, -1));
    // Changes the value from -1 to 1 without a report, so the list next grows by the 2 alone.
    slider.SetValueWithoutNotify(1);
    slider.wholeNumbers = true;
    // With whole numbers on, 1.6 becomes 2. In the range -1 to 3 that is (2 + 1) / 4 = 0.75, and
    // the handle's anchor follows.
    slider.SetValue(1.6f);
    EXPECT_EQ(slider.value, 2);
    EXPECT_THAT(changes, ElementsAre(2.25f, 3, -0.5f, -1, 2));
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.75f);
    EXPECT_FLOAT_EQ(slider.handleRect->anchorMin.x, 0.75f);
}

TEST_F(UiControls, DraggingAlongTheTrackSetsTheValueUnlessNotInteractable) {
    Slider& slider = MakeSlider();
    script.Add(1, {PointerAction::Down, {150, 120}}); // a quarter along the track: jumps there
    // On the track from 100 to 300, x 250 gives 150 / 200 = 0.75. The later x 400 would give 1.5
    // and is held at 1; the release there reports nothing.
    script.Add(2, {PointerAction::Move, {250, 120}});
    script.Add(3, {PointerAction::Move, {400, 120}}); // past the end
    script.Add(4, {PointerAction::Up, {400, 120}});
    RunFrames(4);
    EXPECT_THAT(changes, ElementsAre(0.25f, 0.75f, 1));

    changes.clear();
    slider.interactable = false;
    // Frame numbers continue from the four frames already run rather than starting again.
    script.Add(5, {PointerAction::Down, {150, 120}});
    script.Add(6, {PointerAction::Move, {200, 120}});
    RunFrames(2);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(slider.value, 1);
}

TEST_F(UiControls, ButtonClicksOnlyWhileInteractable) {
    SceneObject& o = Element("Button", 0, 0, 100, 100);
    o.AddComponent<Image>();
    Button& button = o.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    script.Add(1, {PointerAction::Down, {50, 50}});
    script.Add(2, {PointerAction::Up, {50, 50}});
    RunFrames(2);
    EXPECT_EQ(clicks, 1);
    button.interactable = false;
    // The same press and release as before, so the flag alone accounts for the missing click.
    script.Add(3, {PointerAction::Down, {50, 50}});
    script.Add(4, {PointerAction::Up, {50, 50}});
    RunFrames(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiControls, EventTriggerRaisesTheEntriesOfEachPointerEvent) {
    SceneObject& o = Element("Panel", 0, 0, 540, 960);
    o.AddComponent<Image>();
    auto& trigger = o.AddComponent<EventTrigger>();
    std::vector<std::string> got;
    trigger.Entry(EventTriggerType::PointerDown).AddListener([&](const PointerEventData& d) {
        got.push_back("down " + std::to_string(static_cast<int>(d.position.x)));
    });
    trigger.Entry(EventTriggerType::Drag).AddListener([&](const PointerEventData& d) {
        got.push_back("drag " + std::to_string(static_cast<int>(d.delta.x)));
    });
    // A second entry of the same type, appended directly. Both callbacks run for one press, in
    // list order.
    trigger.triggers.push_back({EventTriggerType::PointerDown, {}});
    trigger.triggers.back().callback.AddListener([&](const PointerEventData&) { got.push_back("second down entry"); });
    // Sixty units in three steps make each drag event report a delta of 20, not the distance from
    // the press.
    script.AddDrag(1, {10, 10}, {70, 10}, 3);
    RunFrames(6);
    EXPECT_THAT(got, ElementsAre("down 10", "second down entry", "drag 20", "drag 20", "drag 20"));
}

} // namespace
