// The game's sounds as a player hears them: the built-in player plays a level in process, and the null
// device's record says what sounded, when and how loud.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/woodline/AutoPlayer.h"
#include "game/assembly/EndGame.h"
#include "game/audio/GameSounds.h"
#include "game/debug/DebugManager.h"
#include "game/flow/GameManager.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextLabel.h"
#include "tests/common/ScratchDir.h"
#include "tests/e2e/E2eTest.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

using Played = NullAudioDevice::Played;

class Sounds : public E2eTest {
protected:
    Sounds() : E2eTest("woodline-sounds") {}
    // Plays one level with the bot; what the null device recorded.
    // Plays the level a stored counter of `counter` picks. `extraBase`: the table gets one base more
    // than the level has pieces, so the level is lost.
    std::vector<Played> PlayLevel(int32_t counter, bool extraBase, bool* won, size_t* bases = nullptr) {
        Application app(Settings(5));
        KeyValueStore::SetInt("LEVEL", counter);
        AutoPlayer player(app.world(), false);
        int ended = 0;
        player.onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
            *won = r.won;
            ++ended;
        };
        app.SetLiveInput(&player);
        EXPECT_TRUE(app.Start());
        if (extraBase) {
            Ref<SceneObject> shelf = app.world().FindByName("Shelf");
            EXPECT_TRUE(shelf);
            SceneObject& extra =
                app.world().Instantiate(app.loader().Template("templates/base.template.json"), &shelf->transform());
            extra.transform().SetLocalPosition({1.9f, 0.03f, 0});
            GameManager::Instance().endgame->baseList.emplace_back(extra.transform());
        }
        HeadlessRunner runner(app.world());
        runner.RunUntil([&] { return ended == 1; }, 20000);
        runner.Run(30);
        EXPECT_EQ(ended, 1);
        if (bases) *bases = GameManager::Instance().endgame->baseList.size();
        NullAudioDevice* device = AudioSystem::Of(app.world()).nullDevice();
        EXPECT_NE(device, nullptr);
        return device ? device->played() : std::vector<Played>{};
    }
};

std::vector<Played> Of(const std::vector<Played>& all, const std::string& clip) {
    std::vector<Played> out;
    for (const Played& p : all) {
        if (p.clip == "sounds/" + clip + ".ogg") out.push_back(p);
    }
    return out;
}

std::string Listing(const std::vector<Played>& all) {
    std::string s;
    for (const Played& p : all)
        s += p.clip + " @" + std::to_string(p.frame) + " to " + std::to_string(p.endFrame) + "\n";
    return s;
}

TEST_F(Sounds, ALevelPlaysItsStartStationsOneRisingSnapPerBaseAndTheJingleOnce) {
    bool won = false;
    size_t bases = 0;
    // Level 17: every kind of station but the shaper, which level 11 brings.
    const std::vector<Played> played = PlayLevel(16, false, &won, &bases);
    ASSERT_TRUE(won);
    SCOPED_TRACE(Listing(played));
    if (std::getenv("WOODLINE_SOUND_LISTING")) std::printf("%s", Listing(played).c_str());
    const auto start = Of(played, "start"), belt = Of(played, "belt-loop"), win = Of(played, "win");
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(win.size(), 1u);
    EXPECT_TRUE(Of(played, "lose").empty());
    ASSERT_EQ(belt.size(), 1u);
    EXPECT_EQ(belt[0].frame, start[0].frame);
    EXPECT_TRUE(belt[0].loop);
    EXPECT_GT(belt[0].endFrame, 0) << "the hum stops at the end";
    EXPECT_LE(belt[0].endFrame, static_cast<int64_t>(win[0].frame));
    // Every station sound comes between the start and the win; loops stop before the win.
    for (const Played& p : played) {
        if (p.clip == "sounds/tap.ogg") continue;
        EXPECT_GE(p.frame, start[0].frame) << p.clip;
        EXPECT_LE(p.frame, win[0].frame) << p.clip;
        if (p.loop && p.clip != "sounds/belt-loop.ogg") {
            EXPECT_GT(p.endFrame, static_cast<int64_t>(p.frame)) << p.clip << " never stopped";
            EXPECT_LE(p.endFrame, static_cast<int64_t>(win[0].frame)) << p.clip;
        }
    }
    for (const char* station : {"knife", "saw-loop", "sawdust", "paint-loop", "chip", "polish-loop", "door"}) {
        EXPECT_FALSE(Of(played, station).empty()) << station;
    }
    const auto snaps = Of(played, "snap");
    ASSERT_EQ(snaps.size(), bases);
    for (size_t i = 1; i < snaps.size(); ++i) {
        EXPECT_GT(snaps[i].pitch, snaps[i - 1].pitch) << i;
        EXPECT_GT(snaps[i].frame, snaps[i - 1].frame) << i;
    }
    EXPECT_LE(snaps.back().frame, win[0].frame);
    size_t lastSnap = 0, winAt = 0;
    for (size_t i = 0; i < played.size(); ++i) {
        if (played[i].clip == "sounds/snap.ogg") lastSnap = i;
        if (played[i].clip == "sounds/win.ogg") winAt = i;
    }
    EXPECT_LT(lastSnap, winAt) << "the jingle comes after the last snap";
}

// Decoding a clip takes most of a frame: the level's first frames decode every clip its run plays, so the
// frame the run starts in and the frame a piece first meets a station decode none.
TEST_F(Sounds, EveryClipOfTheRunIsDecodedBeforeTheRunStarts) {
    Application app(Settings(5));
    KeyValueStore::SetInt("LEVEL", 16); // level 17: every kind of station but the shaper
    ASSERT_TRUE(app.Start());
    HeadlessRunner(app.world()).Run(3);
    AudioSystem& audio = AudioSystem::Of(app.world());
    for (const char* clip : {"start", "snap", "win", "lose", "tap", "knife", "saw-loop", "sawdust", "paint-loop",
                             "chip", "polish-loop", "door"}) {
        // Keep answers with the clip already held under the name, if there is one.
        auto marker = std::make_unique<AudioClip>("sounds/" + std::string(clip) + ".ogg");
        const AudioClip* fresh = marker.get();
        EXPECT_NE(audio.Keep(std::move(marker)).Get(), fresh) << clip << " is decoded only when first played";
    }
}

TEST_F(Sounds, TheShaperPressesAndThrowsAway) {
    bool won = false;
    const std::vector<Played> played = PlayLevel(10, false, &won); // level 11: the shaper's first level
    EXPECT_TRUE(won);
    EXPECT_FALSE(Of(played, "press").empty());
    EXPECT_FALSE(Of(played, "discard").empty());
}

TEST_F(Sounds, ALostLevelPlaysTheLossAndNoJingle) {
    bool won = true;
    const std::vector<Played> played = PlayLevel(0, true, &won);
    ASSERT_FALSE(won);
    SCOPED_TRACE(Listing(played));
    EXPECT_EQ(Of(played, "lose").size(), 1u);
    EXPECT_TRUE(Of(played, "win").empty());
}

TEST_F(Sounds, TheSpeakerButtonMutesEverySoundAcrossARestartAndTheDataResetClearsIt) {
    {
        Application app(Settings(5));
        ASSERT_TRUE(app.Start());
        HeadlessRunner runner(app.world());
        runner.Run(2);
        Ref<SceneObject> speaker = app.world().FindByName(GameSounds::ToggleButton);
        ASSERT_TRUE(speaker);
        speaker->GetComponent<Button>()->Press();
        EXPECT_TRUE(AudioSystem::Of(app.world()).muted());
        EXPECT_EQ(speaker->GetComponentsInSubtree<TextLabel>().at(0)->text, "OFF");
    }
    KeyValueStore::Close(); // as a restart does
    bool won = false;
    const std::vector<Played> played = PlayLevel(0, false, &won);
    ASSERT_FALSE(played.empty());
    for (const Played& p : played)
        EXPECT_EQ(p.volume, 0) << p.clip << " @" << p.frame;
    KeyValueStore::Close();

    Application app(Settings(5));
    ASSERT_TRUE(app.Start());
    HeadlessRunner runner(app.world());
    runner.Run(2);
    EXPECT_TRUE(AudioSystem::Of(app.world()).muted());
    app.world().FindFirst<DebugManager>()->ResetSavedData(); // the debug panel's button; the scene loads again
    runner.Run(3);
    EXPECT_FALSE(GameSounds::Muted());
    EXPECT_FALSE(AudioSystem::Of(app.world()).muted());
    EXPECT_EQ(app.world().FindByName(GameSounds::ToggleButton)->GetComponentsInSubtree<TextLabel>().at(0)->text, "SND");
}

} // namespace
