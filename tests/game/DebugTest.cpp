// The debug panel's controller and the frame-rate read-out.
#include "GameFixture.h"

#include "corekit/extensions/CustomHeaderAttribute.h"
#include "corekit/gui/GUIDebugger.h"
#include "game/debug/DebugManager.h"
#include "game/debug/DebugValues.h"
#include "game/debug/FPSCounter.h"
#include "game/debug/GizmoOutline.h"
#include "platform/core/Time.h"
#include "platform/reflect/AttributeCollector.h"
#include "platform/ui/Slider.h"

using namespace Engine;

namespace GameTesting {
namespace {

class Debug : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto& obj = world.CreateObject("Debug");
        debug = &obj.AddComponent<DebugManager>();
        debug->debugPanel = world.CreateObject("Debug Panel");
        debug->debugPanel->SetActive(false);
        for (auto* label : {&debug->lastActionText, &debug->gizmosText, &debug->timeScaleText, &debug->levelNameText}) {
            *label = world.CreateObject("label").AddComponent<TextLabel>();
        }
        auto& slider = world.CreateObject("Time Scale").AddComponent<Slider>();
        slider.SetRange(-1, 3);
        slider.SetValueWithoutNotify(1);
        debug->timeScaleSlider = slider;
        for (int i = 0; i < 3; ++i)
            debug->gizmoObjects.emplace_back(world.CreateObject("gizmo" + std::to_string(i)));
        debug->onGizmosVisibilityChange.AddListener([this](const DebugState& s) { heard.push_back(s); });
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        GameFixture::TearDown();
    }
    std::string LastAction() const { return debug->lastActionText->text; }
    Slider& slider() { return *debug->timeScaleSlider; }

    // Set in SetUp and owned by the world, so it is good for the length of one test.
    DebugManager* debug = nullptr;
    std::vector<DebugState> heard;
};

TEST_F(Debug, ToggleFlipsTheStateTextsListenersAndObjects) {
    debug->gizmoObjects[1]->SetActive(false);
    debug->ToggleGizmosVisibility();
    EXPECT_EQ(debug->gizmosVisibility, DebugState::On);
    EXPECT_EQ(debug->gizmosText->text, "Gizmos\nON");
    EXPECT_EQ(heard, std::vector{DebugState::On});
    for (auto& g : debug->gizmoObjects)
        EXPECT_TRUE(g->activeSelf());
    EXPECT_EQ(LastAction(), "Last Action\nToggle Gizmos Visibility to <b>On</b>");
    // The bold tags stay in the text for the label to render.
    EXPECT_EQ(debug->lastActionText->PlainText(), "Last Action\nToggle Gizmos Visibility to On");

    debug->ToggleGizmosVisibility();
    EXPECT_EQ(debug->gizmosText->text, "Gizmos\nOFF");
    EXPECT_EQ(heard, (std::vector{DebugState::On, DebugState::Off}));
    for (auto& g : debug->gizmoObjects)
        EXPECT_FALSE(g->activeSelf());
    EXPECT_EQ(LastAction(), "Last Action\nToggle Gizmos Visibility to <b>Off</b>");
}

TEST_F(Debug, OpeningAppliesTheGizmoStateAndClosingKeepsIt) {
    // Authored active, but the state is Off: opening hides them; a destroyed entry is skipped.
    world.DestroyNow(*debug->gizmoObjects[2]);
    // An entry that was never assigned joins the destroyed one, so opening has to step over both
    // kinds of empty reference.
    debug->gizmoObjects.emplace_back();
    debug->OpenDebugMenu();
    EXPECT_TRUE(debug->debugPanel->activeSelf());
    EXPECT_FALSE(debug->gizmoObjects[0]->activeSelf());
    EXPECT_FALSE(debug->gizmoObjects[1]->activeSelf());
    EXPECT_TRUE(slider().interactable);
    EXPECT_EQ(LastAction(), "Last Action\nDebug Panel Opened");

    // Turned On while open, then closed: closing hides the panel and locks the slider but leaves
    // the gizmos visible.
    debug->ToggleGizmosVisibility();
    debug->CloseDebugMenu();
    EXPECT_FALSE(debug->debugPanel->activeSelf());
    EXPECT_FALSE(slider().interactable);
    EXPECT_TRUE(debug->gizmoObjects[0]->activeSelf());
    EXPECT_EQ(LastAction(), "Last Action\nDebug Panel Closed");
    debug->OpenDebugMenu(); // the state survives closing
    EXPECT_TRUE(debug->gizmoObjects[1]->activeSelf());
}

TEST_F(Debug, TheSliderSetsTheEngineTimeScaleOnlyWhileOpen) {
    struct Case {
        float value;
        float scale;
        const char* shown;
    };
    debug->OpenDebugMenu();
    // -0.5 is a legal slider value, yet the scale stops at 0 and the text shows that 0. 2.25 reads
    // "2.3", so a half rounds up. 0.04 reads "0.0" while the scale stays 0.04: rounding touches
    // the text alone.
    const Case cases[] = {{-0.5f, 0, "0.0"}, {2.25f, 2.25f, "2.3"}, {0.04f, 0.04f, "0.0"}, {3, 3, "3.0"}};
    for (const Case& c : cases) {
        slider().SetValue(c.value);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.scale) << c.value;
        EXPECT_EQ(debug->timeScaleText->text, std::string("Current Time Scale : ") + c.shown);
        EXPECT_EQ(LastAction(), std::string("Last Action\nTime Scale set to : ") + c.shown);
    }
    // Reopening does not subscribe twice: one change, one report.
    debug->CloseDebugMenu();
    debug->OpenDebugMenu();
    // Opening subscribes and closing unsubscribes, so the count is 1 after a reopening and 0 once
    // closed.
    EXPECT_EQ(slider().onValueChanged.RuntimeListenerCount(), 1u);
    debug->CloseDebugMenu();
    EXPECT_EQ(slider().onValueChanged.RuntimeListenerCount(), 0u);
    slider().SetValue(0.5f);
    // 3 is what the last case set. Closing and reopening did not touch it, and the slider's 0.5
    // has no listener to pass it on.
    EXPECT_FLOAT_EQ(Time::timeScale(), 3); // the closed panel leaves the scale alone

    // The game clock follows the scale.
    const float before = Time::time();
    Frames(10);
    // Ten frames of 0.02 seconds at scale 3 advance the game clock by 0.6 seconds.
    EXPECT_NEAR(Time::time() - before, 10 * 0.02 * 3, 1e-4);
}

TEST_F(Debug, ResetTimeScaleWritesBothTextsOpenOrClosed) {
    debug->OpenDebugMenu();
    slider().SetValue(2);
    debug->ResetTimeScale();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(slider().value, 1);
    EXPECT_EQ(debug->timeScaleText->text, "Current Time Scale : 1.0");
    // Moving the slider back may itself report "set to", so the "reset to" report has to be the
    // one that stands at the end.
    EXPECT_EQ(LastAction(), "Last Action\nTime Scale reset to : 1.0");

    debug->CloseDebugMenu();
    // With the panel closed nobody listens to the slider, so the reset must write the scale, the
    // slider and the texts by itself. The scale and slider are put off 1 here without raising an
    // event.
    Time::SetTimeScale(0.25f);
    slider().SetValueWithoutNotify(0.25f);
    // The label already reads 1.0 from the first half; overwriting it makes sure the text checked
    // below is a new one.
    debug->timeScaleText->text = "untouched";
    debug->ResetTimeScale();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FLOAT_EQ(slider().value, 1);
    EXPECT_EQ(debug->timeScaleText->text, "Current Time Scale : 1.0");
    EXPECT_EQ(LastAction(), "Last Action\nTime Scale reset to : 1.0");
}

TEST_F(Debug, ResetSavedDataWipesTheStoreThenRaisesTheEvent) {
    KeyValueStore::SetInt("LEVEL", 5);
    KeyValueStore::SetString("other", "x");
    // Starts as true so that a listener that is never called fails the test as well.
    bool stillStored = true;
    // Looks into the store at the moment the event is raised, which shows that the wipe has
    // already happened by then.
    debug->onDataReset.AddListener([&] { stillStored = KeyValueStore::HasKey("LEVEL"); });
    debug->ResetSavedData();
    EXPECT_FALSE(stillStored);
    EXPECT_FALSE(KeyValueStore::HasKey("other"));
    EXPECT_EQ(LastAction(), "Last Action\nReset saved data");
    // Nothing was lost on the way to disk: a reopened store is empty too.
    KeyValueStore::Close();
    EXPECT_FALSE(KeyValueStore::HasKey("LEVEL"));
}

TEST_F(Debug, WithoutALastActionLabelReportsAreDropped) {
    // Only this label is taken away: the calls below must still do their work and write the other
    // labels.
    debug->lastActionText = {};
    debug->OpenDebugMenu();
    debug->ToggleGizmosVisibility();
    debug->SetCurrentLevelName("Level 3");
    EXPECT_EQ(debug->levelNameText->text, "Level 3");
    EXPECT_EQ(debug->gizmosVisibility, DebugState::On);
}

TEST_F(Debug, TheGamesRowsFollowTheLevelAndTheColumnAndLeaveWithTheirComponent) {
    auto& gmObj = world.CreateObject("GameManager");
    gmObj.SetActive(false); // no level to instantiate here: only the fields the rows read
    GameManager& gm = gmObj.AddComponent<GameManager>();
    gm.levelCount = 2;
    auto& conveyor = world.CreateObject("Conveyor").AddComponent<WoodManager>();
    conveyor.speed = {30, 25};
    gm.woodManager = conveyor;
    gm.woods.emplace_back(world.CreateObject("piece").AddComponent<Wood>());

    auto& debugger = world.CreateObject("Value Debugger").AddComponent<CoreKit::GUIDebugger>();
    auto& values = world.CreateObject("Values").AddComponent<DebugValues>();
    values.debugger = debugger;
    values.game = gm;
    EXPECT_EQ(debugger.RowCount(), 0u);
    Frames(1);
    EXPECT_EQ(debugger.RowCount(), 3u);
    EXPECT_FLOAT_EQ(values.ColumnSpeed(), 25 / 100.0f / 0.02f); // a step per physics step, per second
    EXPECT_EQ(values.PieceCount(), 1);                          // no column yet: the registry
    conveyor.timbers = {gm.woods[0], gm.woods[0]};
    EXPECT_EQ(values.PieceCount(), 2);
    world.DestroyNow(conveyor.sceneObject()); // at the table
    EXPECT_EQ(values.ColumnSpeed(), 0);
    EXPECT_EQ(values.PieceCount(), 1);

    world.DestroyNow(values.sceneObject());
    EXPECT_EQ(debugger.RowCount(), 0u);
}

TEST_F(Debug, LevelOutlinesJoinThePanelsGizmosInItsCurrentState) {
    // The fixture's own three objects are removed so that the count below covers the outlines
    // alone.
    debug->gizmoObjects.clear();
    // The outlines do not exist yet, so they miss this event and must take up the state when they
    // join.
    debug->ToggleGizmosVisibility(); // On before the level's first frame
    auto& volume = world.CreateObject("End Volume");
    volume.transform().SetPosition({0, 0.6f, 56});
    auto& box = volume.AddComponent<BoxCollider>();
    box.size = {5, 2.4f, 0.6f};
    auto& conveyor = world.CreateObject("Conveyor").AddComponent<WoodManager>();
    conveyor.clamp = 1.6f;
    auto& outline = world.CreateObject("Gizmos").AddComponent<GizmoOutline>();
    outline.volumes.emplace_back(volume);
    outline.clamp = conveyor;
    // The outlines are built and handed to the panel during the first frame, after volumes and
    // clamp have been set.
    Frames(1);

    ASSERT_EQ(outline.gizmos().size(), 2u);
    ASSERT_EQ(debug->gizmoObjects.size(), 2u);
    SceneObject& edges = *outline.gizmos()[0];
    EXPECT_TRUE(edges.activeSelf());
    // A box has twelve edges, four along each axis, and one bar stands for each.
    ASSERT_EQ(edges.transform().childCount(), 12u);
    // The box's corners: every edge bar ends on them, so the outline spans the volume exactly.
    Bounds spanned = edges.transform().GetChild(0).sceneObject().GetComponent<MeshRenderer>()->worldBounds();
    for (size_t i = 1; i < 12; ++i) {
        const Bounds b = edges.transform().GetChild(i).sceneObject().GetComponent<MeshRenderer>()->worldBounds();
        spanned.Encapsulate(b.min);
        spanned.Encapsulate(b.max);
    }
    // The bars are centred on the edges at x = -2.5 and 2.5, so half a thickness sticks out on
    // either side: 5 plus one thickness in all.
    EXPECT_NEAR(spanned.size().x, 5 + outline.thickness, 1e-4);
    EXPECT_NEAR(spanned.center().z, 56, 1e-4);
    SceneObject& rails = *outline.gizmos()[1];
    ASSERT_EQ(rails.transform().childCount(), 2u);
    // The two rails stand at minus and plus the conveyor's clamp, the negative side first.
    EXPECT_NEAR(rails.transform().GetChild(0).position().x, -1.6f, 1e-5);
    EXPECT_NEAR(rails.transform().GetChild(1).position().x, 1.6f, 1e-5);

    debug->ToggleGizmosVisibility();
    EXPECT_FALSE(edges.activeSelf());
    EXPECT_FALSE(rails.activeSelf());
}

// One frame-rate counter with its label. The level label stays unset, and the tests drive
// world.RunFrame with frame times of their own.
class Fps : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        fps = &world.CreateObject("FPS").AddComponent<CoreKit::FPSCounter>();
        fps->fpsText = world.CreateObject("fps").AddComponent<TextLabel>();
    }
    void TearDown() override {
        Time::SetTimeScale(1);
        GameFixture::TearDown();
    }
    CoreKit::FPSCounter* fps = nullptr;
};

TEST_F(Fps, SteadyFrameTimesSettleOnTheirRateAndColour) {
    struct Case {
        double frame;
        const char* text;
        Color color;
    };
    for (const Case& c : {Case{0.050, "MS: 50.0\nFPS:  20", CoreKit::FPSCounter::RedColor},
                          Case{0.0333, "MS: 33.3\nFPS:  30", CoreKit::FPSCounter::OrangeColor},
                          Case{0.0167, "MS: 16.7\nFPS:  60", CoreKit::FPSCounter::GreenColor}}) {
        for (int i = 0; i < 400; ++i)
            world.RunFrame(c.frame);
        EXPECT_EQ(fps->fpsText->text, c.text);
        EXPECT_EQ(fps->fpsText->color, c.color) << c.text;
    }
}

TEST_F(Fps, TheFirstFrameShowsATenthAndTheColourUsesTheUnroundedRate) {
    world.RunFrame(0.05);
    EXPECT_NEAR(fps->deltaTime, 0.005, 1e-6);
    EXPECT_EQ(fps->fpsText->text, "MS: 5.0\nFPS:  200");

    // 34.7 per second shows as 35 but stays orange; 25 itself is orange, 35 itself green.
    for (auto [rate, shown, color] : {std::tuple{34.7f, "35", CoreKit::FPSCounter::OrangeColor},
                                      std::tuple{25.0f, "25", CoreKit::FPSCounter::OrangeColor},
                                      std::tuple{24.9f, "25", CoreKit::FPSCounter::RedColor},
                                      std::tuple{35.0f, "35", CoreKit::FPSCounter::GreenColor}}) {
        fps->deltaTime = 1 / rate;
        for (int i = 0; i < 300; ++i)
            world.RunFrame(1.0 / rate);
        EXPECT_EQ(fps->fpsText->text.substr(fps->fpsText->text.find("FPS:  ") + 6), shown) << rate;
        EXPECT_EQ(fps->fpsText->color, color) << rate;
    }
}

TEST_F(Fps, ATimeScaleOfZeroLeavesTheReadOutRunning) {
    for (int i = 0; i < 300; ++i)
        world.RunFrame(0.02);
    Time::SetTimeScale(0);
    for (int i = 0; i < 50; ++i)
        world.RunFrame(0.02);
    EXPECT_EQ(fps->fpsText->text, "MS: 20.0\nFPS:  50");
}

TEST_F(Fps, LevelTextIsOptional) {
    fps->UpdateLevelText("Level 2"); // no label: nothing happens
    fps->levelNameText = world.CreateObject("name").AddComponent<TextLabel>();
    fps->UpdateLevelText("Level 2");
    EXPECT_EQ(fps->levelNameText->text, "Level 2");
    // An empty name clears the label; it is not taken as "no change".
    fps->UpdateLevelText("");
    EXPECT_EQ(fps->levelNameText->text, "");
}

TEST_F(Fps, TheLabelFieldCarriesItsInspectorTitle) {
    AttributeCollector attributes;
    // Reflect passes the fields with their attributes to the collector, where the header is then
    // found by the field's name.
    fps->Reflect(attributes);
    const auto* header = attributes.Find<CoreKit::CustomHeaderAttribute>("fpsText");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Name(), "UI Elements");
    EXPECT_TRUE(header->IsTitle());
}

} // namespace
} // namespace GameTesting
