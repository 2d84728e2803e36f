#include "SoundBook.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
auto Fixed(double hz) {
    return [hz](double) { return hz; };
}

// A soft bell: a few partials, the upper ones dying sooner.
Buffer Bell(double hz, double seconds, double decay) {
    Buffer b = Synth::Silence(seconds);
    const double partials[][2] = {{1, 1}, {2, 0.35}, {3, 0.12}, {4.2, 0.05}};
    for (const auto& [ratio, gain] : partials) {
        Buffer p = Synth::Tone(seconds, Fixed(hz * ratio));
        Synth::Strike(p, 0.004, decay / ratio);
        Synth::Mix(b, p, 0, gain);
    }
    return b;
}

// A woody knock: a resonant noise burst with a short tone under it.
Buffer Knock(double hz, double decay, uint32_t seed) {
    Buffer n = Synth::Noise(decay * 6, seed);
    Synth::BandPass(n, Fixed(hz * 2.2), 6);
    Synth::Strike(n, 0.001, decay);
    Buffer t = Synth::Tone(decay * 6, [hz](double t) { return hz * (1 + 0.3 * std::exp(-t / 0.01)); });
    Synth::Strike(t, 0.002, decay * 1.4);
    Synth::Mix(n, t, 0, 0.5);
    return n;
}

Buffer OneShot(Buffer b, double fadeIn = 0.006, double fadeOut = 0.03) {
    Synth::FadeEdges(b, fadeIn, fadeOut);
    Synth::Level(b, SoundBook::Loudness);
    Synth::FadeEdges(b, fadeIn, fadeOut); // the limiter may lift the very ends again
    return b;
}

Buffer Loop(Buffer b) {
    Synth::Level(b, SoundBook::Loudness);
    return b;
}

Buffer Start() {
    Buffer b = Synth::Silence(1.0);
    Buffer swell = Synth::Noise(0.5, 11);
    Synth::BandPass(
        swell, [](double t) { return 500 + 3000 * t; }, 1.5);
    Synth::Shape(swell, [](double t) { return std::sin(Pi * t / 0.5); });
    Synth::Mix(b, swell, 0, 0.25);
    Synth::Mix(b, Bell(Note(3), 0.6, 0.25), 0.05); // C5
    Synth::Mix(b, Bell(Note(10), 0.8, 0.35), 0.2); // G5
    return OneShot(b);
}

// Loops are built in two layers: tones that fit whole cycles into the loop, so they run on by
// themselves, and noise, filtered with a lead-in (dropped, so the filters have settled) and seamed.
constexpr double LeadIn = 0.05;

Buffer SeamedNoise(double length, double seam, uint32_t seed, const std::function<void(Buffer&)>& filter) {
    Buffer b = Synth::Noise(LeadIn + length + seam, seed);
    filter(b);
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(Synth::Frames(LeadIn)));
    Synth::LoopSeam(b, seam);
    b.resize(Synth::Frames(length), 0.0f);
    return b;
}

Buffer BeltLoop() {
    // 2 s: 60 Hz and the 4 Hz roller pulse fit whole cycles.
    const double length = 2.0;
    Buffer b = Synth::Tone(length, Fixed(60), {1, 0.5, 0.25, 0.1});
    Buffer rumble = SeamedNoise(length, 0.25, 21, [](Buffer& n) {
        Synth::LowPass(n, 180);
        Synth::LowPass(n, 180);
    });
    Synth::Mix(b, rumble, 0, 4);
    Synth::Shape(b, [](double t) { return 0.8 + 0.2 * std::sin(2 * Pi * 4 * t); });
    return Loop(b);
}

Buffer Knife() {
    Buffer swish = Synth::Noise(0.16, 31);
    Synth::BandPass(
        swish, [](double t) { return 1800 + 30000 * t; }, 2.5);
    Synth::Shape(swish, [](double t) { return std::pow(std::sin(Pi * t / 0.16), 2); });
    Buffer b = Synth::Silence(0.4);
    Synth::Mix(b, swish, 0);
    Synth::Mix(b, Knock(190, 0.035, 32), 0.13, 1.2);
    return OneShot(b);
}

Buffer SawLoop() {
    // 1 s of a 120 Hz blade: the motor a band-limited saw, each tooth a bite of noise, a slow 3 Hz sway.
    const double length = 1.0;
    Buffer b = Synth::Saw(LeadIn + length, 120, 6000);
    Synth::BandPass(b, Fixed(1400), 0.8);
    b.erase(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(Synth::Frames(LeadIn)));
    Buffer bites = SeamedNoise(length, 0.1, 41, [](Buffer& n) { Synth::HighPass(n, 1500); });
    Synth::Shape(bites, [](double t) { return std::pow(0.5 + 0.5 * std::sin(2 * Pi * 120 * t), 4); });
    Synth::Mix(b, bites, 0, 0.6);
    Synth::Shape(b, [](double t) { return 0.85 + 0.15 * std::sin(2 * Pi * 3 * t); });
    return Loop(b);
}

Buffer Sawdust() {
    // A patter of tiny grains, thinning out.
    Buffer b = Synth::Silence(0.7);
    uint32_t x = 51;
    for (int i = 0; i < 70; ++i) {
        x = x * 1664525u + 1013904223u;
        const double u = (x >> 8) / 16777216.0;
        const double at = 0.5 * u * u; // denser at the start
        Buffer grain = Synth::Noise(0.012, 52 + static_cast<uint32_t>(i));
        Synth::BandPass(grain, Fixed(2500 + 4000 * ((x >> 4) % 100) / 100.0), 3);
        Synth::Strike(grain, 0.0005, 0.003);
        Synth::Mix(b, grain, at, 1 - 0.8 * at / 0.5);
    }
    Synth::LowPass(b, 7000);
    return OneShot(b);
}

Buffer Chip() {
    Buffer b = Synth::Silence(0.16);
    Synth::Mix(b, Knock(900, 0.012, 61), 0.002);
    Buffer crack = Synth::Noise(0.02, 62);
    Synth::HighPass(crack, 3000);
    Synth::Strike(crack, 0.0005, 0.004);
    Synth::Mix(b, crack, 0.002, 0.6);
    return OneShot(b, 0.002, 0.03);
}

Buffer Press() {
    Buffer b = Synth::Silence(0.65);
    Buffer thump = Synth::Tone(0.5, [](double t) { return 55 + 70 * std::exp(-t / 0.04); }, {1, 0.3});
    Synth::Strike(thump, 0.004, 0.12);
    Synth::Mix(b, thump, 0.02);
    Buffer hiss = Synth::Noise(0.45, 71);
    Synth::HighPass(hiss, 2500);
    Synth::Shape(hiss, [](double t) { return t < 0.02 ? t / 0.02 : std::exp(-(t - 0.02) / 0.12); });
    Synth::Mix(b, hiss, 0.08, 0.25);
    return OneShot(b);
}

Buffer Discard() {
    // A small piece dropped into the crate: a knock and two smaller bounces.
    Buffer b = Synth::Silence(0.55);
    Synth::Mix(b, Knock(420, 0.03, 81), 0.005, 1);
    Synth::Mix(b, Knock(450, 0.025, 82), 0.15, 0.55);
    Synth::Mix(b, Knock(470, 0.02, 83), 0.25, 0.3);
    return OneShot(b);
}

Buffer PaintLoop() {
    Buffer b = SeamedNoise(1.0, 0.15, 91, [](Buffer& n) {
        Synth::HighPass(n, 2500);
        Buffer body = n;
        Synth::BandPass(body, Fixed(6000), 1.2);
        Synth::Mix(n, body, 0, 1.5);
        Synth::LowPass(n, 11000);
    });
    Synth::Shape(b, [](double t) { return 0.9 + 0.1 * std::sin(2 * Pi * 7 * t); });
    return Loop(b);
}

Buffer PolishLoop() {
    // Brushes: wide band noise in four strokes a second, over a soft 90 Hz whir.
    const double length = 1.0;
    Buffer b = SeamedNoise(length, 0.1, 101, [](Buffer& n) { Synth::BandPass(n, Fixed(1600), 0.7); });
    Synth::Shape(b, [](double t) { return 0.45 + 0.55 * std::pow(std::sin(Pi * 4 * t), 2); });
    Synth::Mix(b, Synth::Tone(length, Fixed(90), {1, 0.4}), 0, 0.15);
    return Loop(b);
}

Buffer Door() {
    Buffer b = Synth::Silence(0.85);
    Buffer whoosh = Synth::Noise(0.6, 111);
    Synth::BandPass(
        whoosh, [](double t) { return 350 + 900 * std::sin(Pi * t / 0.6); }, 2);
    Synth::Shape(whoosh, [](double t) { return std::pow(std::sin(Pi * t / 0.6), 2); });
    Synth::Mix(b, whoosh, 0);
    Buffer thunk = Synth::Tone(0.25, [](double t) { return 110 + 40 * std::exp(-t / 0.02); }, {1, 0.4});
    Synth::Strike(thunk, 0.003, 0.05);
    Synth::Mix(b, thunk, 0.55, 0.5);
    Synth::Mix(b, Knock(300, 0.02, 112), 0.55, 0.3);
    return OneShot(b);
}

Buffer Snap() {
    Buffer b = Synth::Silence(0.22);
    Buffer pop = Synth::Tone(0.2, [](double t) { return 520 + 700 * std::exp(-t / 0.012); }, {1, 0.2});
    Synth::Strike(pop, 0.002, 0.045);
    Synth::Mix(b, pop, 0.001);
    Buffer click = Synth::Noise(0.01, 121);
    Synth::HighPass(click, 4000);
    Synth::Strike(click, 0.0005, 0.002);
    Synth::Mix(b, click, 0.001, 0.4);
    return OneShot(b, 0.002, 0.03);
}

Buffer Win() {
    // C5 E5 G5 then a held C6 with a slight vibrato, and a little sparkle over the top.
    Buffer b = Synth::Silence(1.5);
    const int notes[] = {3, 7, 10};
    for (int i = 0; i < 3; ++i)
        Synth::Mix(b, Bell(Note(notes[i]), 0.5, 0.22), 0.01 + 0.11 * i, 0.8);
    Buffer last =
        Synth::Tone(1.1, [](double t) { return Note(15) * (1 + 0.004 * std::sin(2 * Pi * 5.5 * t)); }, {1, 0.3, 0.08});
    Synth::Strike(last, 0.006, 0.35);
    Synth::Mix(b, last, 0.34);
    for (int i = 0; i < 6; ++i) {
        Buffer s = Synth::Tone(0.12, Fixed(Note(27 + (i * 5) % 9)));
        Synth::Strike(s, 0.002, 0.03);
        Synth::Mix(b, s, 0.36 + 0.06 * i, 0.12);
    }
    return OneShot(b, 0.006, 0.15);
}

Buffer Lose() {
    // G4 E4 C4, then B3 bending down: a soft, hollow tone.
    Buffer b = Synth::Silence(1.25);
    const int notes[] = {-2, -5, -9};
    for (int i = 0; i < 3; ++i) {
        Buffer n = Synth::Tone(0.3, Fixed(Note(notes[i])), {1, 0, 0.12, 0, 0.04});
        Synth::Strike(n, 0.01, 0.12);
        Synth::Mix(b, n, 0.01 + 0.17 * i);
    }
    Buffer last = Synth::Tone(0.7, [](double t) { return Note(-10) * (1 - 0.06 * t); }, {1, 0, 0.12, 0, 0.04});
    Synth::Strike(last, 0.01, 0.3);
    Synth::Mix(b, last, 0.52);
    return OneShot(b, 0.006, 0.15);
}

Buffer Tap() {
    Buffer b = Synth::Tone(0.07, [](double t) { return 1000 + 600 * std::exp(-t / 0.006); });
    Synth::Strike(b, 0.002, 0.014);
    return OneShot(b, 0.002, 0.02);
}

} // namespace

std::vector<SoundBook::Sound> SoundBook::All() {
    return {
        {"start", "the run's start: a filtered-noise swell under two bell notes, C5 then G5", Start()},
        {"belt-loop", "the belt's hum: 60 Hz with a few harmonics and a low rumble, pulsing 4 times a second",
         BeltLoop()},
        {"knife", "the knife's cut: a rising noise swish, then a short woody chock", Knife()},
        {"saw-loop", "the saw's buzz: a 120 Hz band-passed saw with a noise bite per tooth, swaying 3 times a second",
         SawLoop()},
        {"sawdust", "sawdust: a patter of tiny bright grains thinning out over half a second", Sawdust()},
        {"chip", "a carver's chip: a high woody tick with a crack", Chip()},
        {"press", "the shaper's press: a low falling thump and a short pneumatic hiss", Press()},
        {"discard", "a small piece discarded: a hollow knock and two smaller bounces", Discard()},
        {"paint-loop", "the paint spray: bright hiss with a slight flutter", PaintLoop()},
        {"polish-loop", "the polisher's brushes: band noise in four strokes a second over a soft 90 Hz whir",
         PolishLoop()},
        {"door", "the turning door: a swept whoosh ending in a soft wooden thunk", Door()},
        {"snap", "a snap onto a base: a quick falling pop with a click (pitched up per base filled)", Snap()},
        {"win", "the win: a C major arpeggio of bells, a held C6 and a little sparkle", Win()},
        {"lose", "the loss: G4, E4, C4, then B3 bending down, in a hollow tone", Lose()},
        {"tap", "a button tap: a short falling blip", Tap()},
    };
}
