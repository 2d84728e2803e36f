#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerAudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

constexpr double Frame = 1.0 / 60;

// A mono 16-bit WAV of `seconds` of a quiet sine.
void WriteWav(const fs::path& file, double seconds, int32_t rate = 22050) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(3000 * std::sin(i * 0.1))));
}

// A throwaway assets folder with two short clips, a corrupt one and a scene that plays them.
class AudioFiles : public ::testing::Test {
protected:
    AudioFiles() : loader(world) {
        fs::create_directories(root / "sounds");
        fs::create_directories(root / "scenes");
        AssetPaths::SetRoot(root);
        WriteWav(root / "sounds/hum.wav", 0.5);
        WriteWav(root / "sounds/tick.wav", 0.1);
        std::ofstream(root / "sounds/broken.ogg") << "not a sound at all";
        std::ofstream(root / "scenes/play.scene.json") << R"({"objects": [
          {"id": 1, "name": "Belt", "components": [{"type": "AudioSource", "fields":
            {"clip": {"asset": "sounds/hum.wav"}, "volume": 0.5, "loop": true, "playOnAwake": true}}]},
          {"id": 2, "name": "Tick", "components": [{"type": "AudioSource", "fields":
            {"clip": {"asset": "sounds/tick.wav"}, "pitch": 1.5, "playOnAwake": true}}]},
          {"id": 3, "name": "Quiet", "components": [{"type": "AudioSource", "fields":
            {"clip": {"asset": "sounds/tick.wav"}}}]}
        ]})";
        loader.Attach();
        audio = &AudioSystem::Install(world, loader);
        Log::Clear();
    }
    ~AudioFiles() override { AssetPaths::SetRoot({}); }
    Ref<AudioSource> Source(const char* name) { return world.FindByName(name)->GetComponent<AudioSource>(); }
    const std::vector<NullAudioDevice::Played>& Played() { return audio->nullDevice()->played(); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            world.RunFrame(Frame);
    }

    World world;
    SceneLoader loader;
    AudioSystem* audio = nullptr;
    ScratchDir root{"woodline-audio"};
};

TEST_F(AudioFiles, NullDeviceRecordsWhatASceneStartsAndEndsOneShotsByTheirLength) {
    ASSERT_TRUE(world.LoadSceneNow("scenes/play.scene.json"));
    Run(1);
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_EQ(Played()[0].clip, "sounds/hum.wav");
    EXPECT_EQ(Played()[0].frame, 1u);
    EXPECT_FLOAT_EQ(Played()[0].volume, 0.5f);
    EXPECT_TRUE(Played()[0].loop);
    EXPECT_EQ(Played()[1].clip, "sounds/tick.wav");
    EXPECT_FLOAT_EQ(Played()[1].pitch, 1.5f);
    EXPECT_FALSE(Source("Quiet")->isPlaying());

    // The tick lasts 0.1 s at pitch 1.5: about four frames. The loop never runs out.
    Run(6);
    EXPECT_FALSE(Source("Tick")->isPlaying());
    EXPECT_TRUE(Source("Belt")->isPlaying());
    EXPECT_GT(Played()[1].endFrame, 1);
    EXPECT_LE(Played()[1].endFrame, 7);
    EXPECT_EQ(Played()[0].endFrame, -1);

    Source("Quiet")->PlayOneShot(audio->LoadClip("sounds/hum.wav"), 0.5f);
    EXPECT_EQ(Played().back().frame, 7u);
    EXPECT_FLOAT_EQ(Played().back().volume, 0.5f);

    // Disabling, destroying and Stop all end what a source plays.
    Source("Belt")->SetEnabled(false);
    EXPECT_FALSE(Source("Belt")->isPlaying());
    EXPECT_EQ(Played()[0].endFrame, 7);
    Source("Quiet")->Stop();
    EXPECT_EQ(audio->nullDevice()->PlayingCount(), 0u);
    Source("Belt")->SetEnabled(true); // playOnAwake: plays again when enabled
    EXPECT_TRUE(Source("Belt")->isPlaying());
    DestroyNow(*world.FindByName("Belt"));
    Run(1);
    EXPECT_EQ(audio->nullDevice()->PlayingCount(), 0u);
    EXPECT_FALSE(Log::Contains(LogLevel::Error, ""));
}

TEST_F(AudioFiles, AClipIsDecodedOnceAndSharedByEverySourceThatNamesIt) {
    ASSERT_TRUE(world.LoadSceneNow("scenes/play.scene.json"));
    const Ref<AudioClip> tick = audio->LoadClip("sounds/tick.wav");
    EXPECT_EQ(Source("Tick")->clip.Get(), tick.Get());
    EXPECT_EQ(Source("Quiet")->clip.Get(), tick.Get());
    EXPECT_EQ(tick->channels(), 1);
    EXPECT_EQ(tick->sampleRate(), 22050);
    EXPECT_EQ(tick->frames(), 2205u);
    // Changing the file does not change the clip: it is not read again.
    WriteWav(root / "sounds/tick.wav", 0.3);
    EXPECT_EQ(audio->LoadClip("sounds/tick.wav")->frames(), 2205u);
}

// An Ogg clip's length comes from the stream before its samples are decoded, and the samples match it, also for a
// stream cut short.
TEST(OggClip, KnowsItsLengthBeforeDecodingAndItsSamplesMatchIt) {
    std::ifstream in(AssetPaths::Root() / "sounds/belt-loop.ogg", std::ios::binary);
    const std::vector<uint8_t> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(whole.empty());
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 3 / 5));
    size_t wholeFrames = 0;
    for (const std::vector<uint8_t>* bytes : {&whole, &cut}) {
        const std::unique_ptr<AudioClip> clip = AudioClip::Decode("sounds/belt-loop.ogg", *bytes);
        const size_t frames = clip->frames();
        EXPECT_GT(frames, 0u);
        EXPECT_EQ(clip->samples().size(), frames * static_cast<size_t>(clip->channels()));
        EXPECT_EQ(clip->frames(), frames);
        if (bytes == &whole) wholeFrames = frames;
        EXPECT_LE(frames, wholeFrames);
    }
    EXPECT_EQ(wholeFrames, 96000u); // two seconds at 48 kHz, as the sound tool writes it
}

TEST_F(AudioFiles, AMissingOrCorruptClipIsOneErrorNamingTheFileAndPlaysSilence) {
    for (const char* path : {"sounds/broken.ogg", "sounds/absent.ogg", "sounds/tick.txt"}) {
        Log::Clear();
        SceneObject& o = world.CreateObject("Source");
        AudioSource& source = o.AddComponent<AudioSource>();
        source.clip = audio->LoadClip(path);
        audio->LoadClip(path); // the second load says nothing more
        const auto entries = Log::Entries();
        ASSERT_EQ(entries.size(), 1u) << path;
        EXPECT_EQ(entries[0].level, LogLevel::Error);
        EXPECT_NE(entries[0].message.find(path), std::string::npos) << entries[0].message;
        ASSERT_TRUE(source.clip) << path;
        EXPECT_TRUE(source.clip->empty());
        const size_t before = audio->nullDevice()->played().size();
        source.Play();
        EXPECT_FALSE(source.isPlaying());
        EXPECT_EQ(audio->nullDevice()->played().size(), before);
    }
}

TEST_F(AudioFiles, MasterVolumeAndMuteScaleEverythingAndReachSoundsAlreadyPlaying) {
    struct Case {
        float master;
        bool muted;
        float expected; // of a source at 0.5
    };
    const Case cases[] = {{1, false, 0.5f}, {0.5f, false, 0.25f}, {2, false, 0.5f},
                          {-1, false, 0},   {1, true, 0},         {0.5f, true, 0}};
    ASSERT_TRUE(world.LoadSceneNow("scenes/play.scene.json"));
    Run(1);
    for (const Case& c : cases) {
        audio->SetMasterVolume(c.master);
        audio->SetMuted(c.muted);
        Source("Quiet")->volume = 0.5f;
        Source("Quiet")->Play();
        EXPECT_FLOAT_EQ(Played().back().volume, c.expected) << c.master << " " << c.muted;
    }
    // Unmuting gives the playing loop its volume back, without starting it again.
    audio->SetMasterVolume(1);
    audio->SetMuted(true);
    const size_t starts = Played().size();
    audio->SetMuted(false);
    EXPECT_EQ(Played().size(), starts);
    EXPECT_TRUE(Source("Belt")->isPlaying());
}

// SDL_AUDIODRIVER set for one test, restored after.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (old_.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }

private:
    std::string old_;
};

TEST_F(AudioFiles, WithoutAnAudioDeviceTheOutputFallsBackToTheNullDeviceWithOneInfoLine) {
    ASSERT_TRUE(world.LoadSceneNow("scenes/play.scene.json"));
    Run(1);
    AudioDriver none("no-such-driver");
    audio->OpenOutput();
    ASSERT_NE(audio->nullDevice(), nullptr);
    const auto entries = Log::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::Info);
    EXPECT_NE(entries[0].message.find("audio: playing silently"), std::string::npos) << entries[0].message;
    // The run goes on as before: the loop still plays, new sounds are still recorded.
    EXPECT_TRUE(Source("Belt")->isPlaying());
    Source("Quiet")->Play();
    EXPECT_EQ(Played().back().clip, "sounds/tick.wav");
}

TEST_F(AudioFiles, TheMixerPlaysOnARealOutputAndConvertsAClipOncePerPitch) {
    ASSERT_TRUE(world.LoadSceneNow("scenes/play.scene.json"));
    Run(1);
    AudioDriver dummy("dummy"); // SDL's silent driver: a real output that needs no sound card
    audio->OpenOutput();
    ASSERT_EQ(audio->nullDevice(), nullptr) << "no output opened";
    auto* mixer = dynamic_cast<MixerAudioDevice*>(&audio->device());
    ASSERT_NE(mixer, nullptr);
    // The loop carried over; the finished tick did not.
    EXPECT_TRUE(Source("Belt")->isPlaying());
    EXPECT_EQ(mixer->ConvertedCount(), 1u);
    Source("Quiet")->Play();
    Source("Quiet")->Play();
    EXPECT_TRUE(Source("Quiet")->isPlaying());
    EXPECT_EQ(mixer->ConvertedCount(), 2u);
    Source("Quiet")->pitch = 1.25f;
    Source("Quiet")->Play();
    Source("Quiet")->pitch = 1.251f; // the same hundredth
    Source("Quiet")->Play();
    EXPECT_EQ(mixer->ConvertedCount(), 3u);
    // Pitches beyond 0.1..4 are held there, so every one still plays.
    for (float pitch : {0.001f, 50.0f}) {
        Source("Quiet")->pitch = pitch;
        Source("Quiet")->Play();
        EXPECT_TRUE(Source("Quiet")->isPlaying()) << pitch;
    }
    EXPECT_EQ(mixer->ConvertedCount(), 5u);
    EXPECT_FALSE(Log::Contains(LogLevel::Error, "")) << "no conversion failed";
    {
        // A second output in the same process is refused: the null device takes over.
        World other;
        AudioSystem& second = AudioSystem::Of(other);
        second.OpenOutput();
        EXPECT_NE(second.nullDevice(), nullptr);
    }
    Source("Quiet")->Stop();
    EXPECT_FALSE(Source("Quiet")->isPlaying());
}

TEST(OggClip, IsDecodedAheadOnlyWhereARealDevicePlaysIt) {
    World world;
    AudioSystem& audio = AudioSystem::Of(world);
    EXPECT_FALSE(audio.Prepare("sounds/belt-loop.ogg")->decoded()) << "the null device plays lengths, not samples";
    AudioDriver dummy("dummy");
    audio.OpenOutput();
    ASSERT_EQ(audio.nullDevice(), nullptr) << "no output opened";
    EXPECT_FALSE(audio.LoadClip("sounds/start.ogg")->decoded());
    for (const char* path : {"sounds/belt-loop.ogg", "sounds/start.ogg"})
        EXPECT_TRUE(audio.Prepare(path)->decoded()) << path;
}

} // namespace
