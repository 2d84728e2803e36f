#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/input/Input.h"
#include "platform/input/PointerScript.h"
#include "tests/common/ReadGuard.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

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
    const Expect frames[] = {{true, true, false, {10, 20}},
                             {false, true, false, {15, 20}},
                             {false, false, true, {15, 25}},
                             {true, false, true, {2, 2}},
                             {false, false, false, {2, 2}}};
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
    EXPECT_EQ(back.Length(), 9u); // an older recording lasts to its last event

    // A windowed run's real steps and its length come back bit for bit; fixed steps take no line.
    s.SetStep(2, 0.0166712345678901234);
    s.SetStep(3, PointerScript::FixedStep);
    s.SetStep(12, 1e-300);
    s.SetLength(40);
    back = PointerScript::Parse(s.ToText(540, 960));
    EXPECT_EQ(back.Steps(), (std::map<uint64_t, double>{{2, 0.0166712345678901234}, {12, 1e-300}}));
    EXPECT_EQ(back.Step(3), PointerScript::FixedStep);
    EXPECT_EQ(back.Length(), 40u);

    struct Bad {
        std::string line;
        std::string expected;
    };
    const Bad bads[] = {
        {"5 press 1 2", "line 2: unknown action 'press': 5 press 1 2"},
        {"x down 1 2", "line 2: expected a frame number"},
        {"5 down 1", "line 2: expected 'FRAME down|move|up X Y'"},
        {"5 down 1 2 3", "line 2: unexpected text after the position"},
        {"screen 0 10", "line 2: expected 'screen WIDTH HEIGHT'"},
        // Frame numbers wrapped around to frames that never come.
        {"-5 down 1 2", "line 2: expected a frame number 1 or more: -5 down 1 2"},
        {"0 down 1 2", "line 2: expected a frame number 1 or more"},
        {"99999999999999999999 down 1 2", "line 2: frame number larger than 18446744073709551615"},
        {"step 0 0.016", "line 2: expected a frame number 1 or more"},
        {"step 4", "line 2: expected 'step FRAME SECONDS' with 0 to 3600 seconds"},
        {"step 4 -0.5", "line 2: expected 'step FRAME SECONDS'"},
        {"step 4 nan", "line 2: expected 'step FRAME SECONDS'"},
        {"step 4 1e9", "line 2: expected 'step FRAME SECONDS'"},
        {"step 4 0.01 x", "line 2: unexpected text after the step"},
        {"frames x", "line 2: expected a frame number 1 or more"},
        {"frames 9 9", "line 2: unexpected text after the frame count"},
        // A bad line is quoted by a short prefix only, whatever its length.
        {"5 down 1 2 " + std::string(800, 'x'), "line 2: unexpected text after the position: 5 down 1 2 xxxxx"},
        {"5 down 1 2 " + std::string(4 << 20, 'x'), "line 2: longer than 1024 bytes: 5 down 1 2 xxxxx"},
    };
    for (const Bad& bad : bads) {
        try {
            PointerScript::Parse("# header\n" + bad.line + "\n");
            ADD_FAILURE() << bad.expected;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(bad.expected), std::string::npos) << e.what();
            EXPECT_LT(std::string(e.what()).size(), 160u) << bad.expected;
        }
    }
}

TEST(InputRecording, LoadRefusesFoldersPipesDevicesAndHugeFiles) {
    const ScratchDir dir{"woodline-recordings"};
    std::ofstream(dir / "huge.rec") << "screen 540 960\n";
    fs::resize_file(dir / "huge.rec", (64u << 20) + 1);       // sparse: the rest reads as zero bytes
    ASSERT_EQ(::mkfifo((dir / "pipe.rec").c_str(), 0600), 0); // opening it would wait for a writer
    struct Bad {
        fs::path file;
        std::string expected;
    };
    const Bad bads[] = {
        {dir, "is a folder, not a recording"},
        {dir / "none.rec", "cannot open pointer recording"},
        {dir / "huge.rec", "is larger than 64 MiB, the most a recording may have"},
        {dir / "pipe.rec", "is a named pipe, not a regular file"},
        {"/dev/zero", "is a device, not a regular file"},
    };
    for (const Bad& bad : bads) {
        const auto load = [&] {
            try {
                PointerScript::Load(bad.file.string());
                ADD_FAILURE() << bad.file << " was accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(bad.expected), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(bad.file.string()), std::string::npos) << e.what();
            }
        };
        ReturnsWithoutHanging(load, dir / "pipe.rec", PointerScript::MaxFileBytes);
    }
}

} // namespace
