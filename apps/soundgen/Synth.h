// The building blocks the game's sounds are made of: band-limited oscillators, seeded noise,
// envelopes, simple filters, mixing, edge fades, seamless loop seams and levelling to one loudness.
// Mono float buffers at 48 kHz. Depends on platform/audio (AudioLevel) and the standard library.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

using Buffer = std::vector<float>;

class Synth {
public:
    static constexpr int32_t Rate = 48000;

    static size_t Frames(double seconds) { return static_cast<size_t>(std::lround(seconds * Rate)); }
    static Buffer Silence(double seconds) { return Buffer(Frames(seconds), 0.0f); }

    // Oscillators; `hz` may change over time. `harmonics` gives the amplitude of each partial (1 = fundamental),
    // partials above 20 kHz are left out so nothing aliases.
    static Buffer Tone(double seconds, const std::function<double(double t)>& hz,
                       const std::vector<double>& harmonics = {1});
    // A sawtooth as its partials up to `ceiling` Hz.
    static Buffer Saw(double seconds, double hz, double ceiling = 8000);
    // White noise in -1..1, the same for the same seed.
    static Buffer Noise(double seconds, uint32_t seed);

    // Filters: one-pole low and high pass, and a resonant band pass whose centre may move over time.
    static void LowPass(Buffer& b, double hz);
    static void HighPass(Buffer& b, double hz);
    static void BandPass(Buffer& b, const std::function<double(double t)>& hz, double q);

    // Multiplies by f(t).
    static void Shape(Buffer& b, const std::function<double(double t)>& f);
    // An attack of `attack` seconds, then exponential decay with time constant `decay`, released to
    // silence over the buffer's last 15 ms.
    static void Strike(Buffer& b, double attack, double decay);
    // Adds `src` × gain into `dst` from `at` seconds, growing dst as needed.
    static void Mix(Buffer& dst, const Buffer& src, double at, double gain = 1);

    // Raised-cosine fades at both ends, so a one-shot starts and ends at silence.
    static void FadeEdges(Buffer& b, double in, double out);
    // Makes b loop without a seam: its last `seam` seconds are cross-faded (at equal power) into its
    // start, and dropped, so the end runs straight into the beginning.
    static void LoopSeam(Buffer& b, double seam);
    // Scales to `rmsDb` (AudioLevel's measure), gently limiting peaks above -1 dBFS on the way.
    static void Level(Buffer& b, double rmsDb);
    static std::vector<int16_t> ToPcm(const Buffer& b);
};
