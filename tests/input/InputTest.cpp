#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/PointerScript.h"

using namespace Engine;

namespace {

TEST(InputPointer, PressHoldReleaseAcrossFrames) {
    World world;
    Input input(world);
    PointerScript script;
    script.Add(1, {PointerAction::Down, {10, 20}});
    script.Add(2, {PointerAction::Move, {15, 20}});
    script.Add(3, {PointerAction::Up, {15, 25}});
    script.Add(4, {PointerAction::Down, {1, 1}});
    script.Add(4, {PointerAction::Up, {2, 2}});
    input.SetSource(&script);

    struct Expect {
        bool down, held, up;
        Vector2 pos;
    };
    const Expect frames[] = {{true, true, false, {10, 20}}, {false, true, false, {15, 20}}, {false, false, true, {15, 25}},
                             {true, false, true, {2, 2}}, {false, false, false, {2, 2}}};
    for (const auto& e : frames) {
        world.RunFrame(1.0 / 60);
        EXPECT_EQ(Input::GetPointerDown(), e.down) << world.clock().frameCount;
        EXPECT_EQ(Input::GetPointer(), e.held) << world.clock().frameCount;
        EXPECT_EQ(Input::GetPointerUp(), e.up) << world.clock().frameCount;
        EXPECT_EQ(Input::pointerPosition(), e.pos) << world.clock().frameCount;
    }
}

TEST(InputRecording, TextRoundTripIsExactAndFaultsNameTheLine) {
    PointerScript s;
    s.AddDrag(5, {100.1f, 200.2f}, {300.3f, 200.2f}, 3);
    int32_t w = 0, h = 0;
    PointerScript back = PointerScript::Parse(s.ToText(540, 960), &w, &h);
    EXPECT_EQ(back.Events(), s.Events());
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(back.LastFrame(), 9u);

    for (const char* bad : {"5 press 1 2", "x down 1 2", "5 down 1", "5 down 1 2 3", "screen 0 10"}) {
        try {
            PointerScript::Parse(std::string("# header\n") + bad + "\n");
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
        }
    }
}

} // namespace
