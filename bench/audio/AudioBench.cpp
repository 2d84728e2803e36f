// The sound's cost on the real mixer, through SDL's silent "dummy" driver (a real output at 48 kHz
// with buffers of 1,024 frames, mixed on SDL's audio thread at the pace of playback): the mixing of
// the loudest moment of level 10 (the belt, saw, spray and brush loops with one-shots over them)
// against a 16.7 ms frame, meant to stay at or under 1 % of it on the one core that mixes, and the
// delay from a Play call to the buffer that carries its first sample, against one buffer.
#include <benchmark/benchmark.h>

#include <SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "bench/common/RatioReporter.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/MixerAudioDevice.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

using namespace Engine;

namespace {

constexpr double Frame = 1.0 / 60;
constexpr double Buffer = static_cast<double>(MixerAudioDevice::BufferFrames) / MixerAudioDevice::Rate;

// What the audio thread reports after each mixed buffer: its CPU time so far and whether it was silent.
struct Probe {
    std::atomic<uint64_t> buffers{0};
    std::atomic<int64_t> cpuNanoseconds{0};
    std::atomic<bool> sounded{false};
};
Probe probe;

void AfterMix(void*, Uint8* stream, int len) {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    probe.cpuNanoseconds.store(int64_t{t.tv_sec} * 1000000000 + t.tv_nsec);
    bool any = false;
    for (int i = 0; i < len && !any; ++i)
        any = stream[i] != 0;
    if (any) probe.sounded.store(true);
    probe.buffers.fetch_add(1);
}

void WaitBuffers(uint64_t n) {
    const uint64_t until = probe.buffers.load() + n;
    while (probe.buffers.load() < until)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// A world with the real output open; null when SDL's dummy driver cannot be had.
struct Output {
    World world;
    AudioSystem* audio = nullptr;
    Output() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        RegisterAudioComponents();
        audio = &AudioSystem::Of(world);
        audio->OpenOutput();
        if (audio->nullDevice())
            audio = nullptr;
        else
            Mix_SetPostMix(&AfterMix, nullptr);
    }
    ~Output() { Mix_SetPostMix(nullptr, nullptr); }
    AudioSource& Source(const char* clip, bool loop, float volume) {
        AudioSource& s = world.CreateObject(clip).AddComponent<AudioSource>();
        s.clip = audio->LoadClip(clip);
        s.loop = loop;
        s.volume = volume;
        return s;
    }
};

void BM_FrameBudget(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Frame);
}
BENCHMARK(BM_FrameBudget)->UseManualTime();

void BM_OneBuffer(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Buffer);
}
BENCHMARK(BM_OneBuffer)->UseManualTime();

// Each iteration: the audio thread's CPU time over a few buffers, as the share of a frame's worth of sound.
void Mixing(benchmark::State& state, bool loud) {
    Output out;
    if (!out.audio) {
        state.SkipWithError("no audio output (SDL's dummy driver)");
        return;
    }
    std::vector<AudioSource*> shots;
    if (loud) {
        for (const char* loop :
             {"sounds/belt-loop.ogg", "sounds/saw-loop.ogg", "sounds/paint-loop.ogg", "sounds/polish-loop.ogg"}) {
            out.Source(loop, true, 0.6f).Play();
        }
        for (const char* shot : {"sounds/knife.ogg", "sounds/sawdust.ogg", "sounds/chip.ogg", "sounds/door.ogg",
                                 "sounds/snap.ogg", "sounds/press.ogg"}) {
            shots.push_back(&out.Source(shot, false, 1));
        }
    }
    WaitBuffers(2);
    constexpr uint64_t Buffers = 4;
    for (auto _ : state) {
        for (AudioSource* s : shots)
            s->Play(); // the one-shots start again: always over the loops
        WaitBuffers(1);
        const int64_t from = probe.cpuNanoseconds.load();
        WaitBuffers(Buffers);
        const double seconds = static_cast<double>(probe.cpuNanoseconds.load() - from) * 1e-9;
        state.SetIterationTime(seconds / (Buffers * Buffer) * Frame); // CPU per frame's worth of sound
    }
}
void BM_MixLoudestMoment(benchmark::State& state) { Mixing(state, true); }
BENCHMARK(BM_MixLoudestMoment)->UseManualTime()->Iterations(12);
void BM_MixSilence(benchmark::State& state) { Mixing(state, false); }
BENCHMARK(BM_MixSilence)->UseManualTime()->Iterations(12);

// Each iteration: a Play at a random point of the buffer cycle, then the wall time until a buffer
// carrying it has been mixed.
void BM_PlayToFirstSample(benchmark::State& state) {
    Output out;
    if (!out.audio) {
        state.SkipWithError("no audio output (SDL's dummy driver)");
        return;
    }
    AudioSource& tap = out.Source("sounds/tap.ogg", false, 1);
    tap.Play(); // converted once, before the timing
    WaitBuffers(8);
    uint64_t i = 0;
    for (auto _ : state) {
        tap.Stop();
        WaitBuffers(2);
        probe.sounded.store(false);
        std::this_thread::sleep_for(std::chrono::microseconds(1500 * (++i % 13))); // somewhere inside a buffer
        const auto start = std::chrono::steady_clock::now();
        tap.Play();
        while (!probe.sounded.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PlayToFirstSample)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return Bench::RunWithRatios(argc, argv,
                                {{"mixing the loudest moment of level 10 / a 16.7 ms frame",
                                  "BM_MixLoudestMoment/iterations:12/manual_time", "BM_FrameBudget/manual_time", 0.01},
                                 {"mixing silence / a 16.7 ms frame", "BM_MixSilence/iterations:12/manual_time",
                                  "BM_FrameBudget/manual_time", std::nullopt},
                                 {"Play to its first mixed sample / one buffer of 1,024 frames at 48 kHz",
                                  "BM_PlayToFirstSample/iterations:20/manual_time", "BM_OneBuffer/manual_time", 1.0}});
}
