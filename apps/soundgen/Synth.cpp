#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/AudioLevel.h"

namespace {
constexpr double Pi = std::numbers::pi;
}

Buffer Synth::Tone(double seconds, const std::function<double(double)>& hz, const std::vector<double>& harmonics) {
    Buffer b = Silence(seconds);
    double phase = 0; // in cycles of the fundamental
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = hz(t);
        double v = 0;
        for (size_t k = 0; k < harmonics.size(); ++k) {
            if (f * static_cast<double>(k + 1) < 20000)
                v += harmonics[k] * std::sin(2 * Pi * phase * static_cast<double>(k + 1));
        }
        b[i] = static_cast<float>(v);
        phase += f / Rate;
        phase -= std::floor(phase);
    }
    return b;
}

Buffer Synth::Saw(double seconds, double hz, double ceiling) {
    std::vector<double> partials;
    for (int k = 1; hz * k < ceiling; ++k)
        partials.push_back((k % 2 ? 1.0 : -1.0) / k);
    return Tone(
        seconds, [hz](double) { return hz; }, partials);
}

Buffer Synth::Noise(double seconds, uint32_t seed) {
    Buffer b = Silence(seconds);
    uint32_t x = seed ? seed : 1;
    for (float& v : b) {
        x ^= x << 13; // xorshift: the same noise on every machine
        x ^= x >> 17;
        x ^= x << 5;
        v = static_cast<float>(x / 2147483648.0 - 1.0);
    }
    return b;
}

void Synth::LowPass(Buffer& b, double hz) {
    const double a = 1 - std::exp(-2 * Pi * hz / Rate);
    double y = 0;
    for (float& v : b)
        v = static_cast<float>(y += a * (v - y));
}

void Synth::HighPass(Buffer& b, double hz) {
    Buffer low = b;
    LowPass(low, hz);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] -= low[i];
}

void Synth::BandPass(Buffer& b, const std::function<double(double)>& hz, double q) {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        // A constant-peak band pass (RBJ), its coefficients following the centre.
        const double w = 2 * Pi * std::min(hz(static_cast<double>(i) / Rate), 0.45 * Rate) / Rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        const double x = b[i];
        const double y = (alpha * x - alpha * x2 + 2 * std::cos(w) * y1 - (1 - alpha) * y2) / a0;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        b[i] = static_cast<float>(y);
    }
}

void Synth::Shape(Buffer& b, const std::function<double(double)>& f) {
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<float>(b[i] * f(static_cast<double>(i) / Rate));
}

void Synth::Strike(Buffer& b, double attack, double decay) {
    Shape(b, [=](double t) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); });
    FadeEdges(b, 0, 0.015); // a tail cut short by the buffer's end would click
}

void Synth::Mix(Buffer& dst, const Buffer& src, double at, double gain) {
    const size_t start = Frames(at);
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i)
        dst[start + i] += static_cast<float>(src[i] * gain);
}

void Synth::FadeEdges(Buffer& b, double in, double out) {
    const size_t n = b.size(), fi = std::min(Frames(in), n), fo = std::min(Frames(out), n);
    for (size_t i = 0; i < fi; ++i)
        b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / static_cast<double>(fi)));
    for (size_t i = 0; i < fo; ++i) {
        b[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(Pi * static_cast<double>(i) / static_cast<double>(fo)));
    }
}

void Synth::LoopSeam(Buffer& b, double seam) {
    const size_t x = Frames(seam);
    if (x * 2 >= b.size()) return;
    const size_t length = b.size() - x;
    for (size_t i = 0; i < x; ++i) {
        const double w = (static_cast<double>(i) + 0.5) / static_cast<double>(x);
        b[i] = static_cast<float>(b[i] * std::sin(w * Pi / 2) + b[length + i] * std::cos(w * Pi / 2));
    }
    b.resize(length);
}

void Synth::Level(Buffer& b, double rmsDb) {
    for (int pass = 0; pass < 6; ++pass) {
        const double now = Engine::AudioLevel::RmsDb(ToPcm(b), Rate, 1);
        if (!std::isfinite(now)) return;
        const double gain = std::pow(10.0, (rmsDb - now) / 20);
        // Above the knee peaks are bent under full scale rather than clipped.
        constexpr double Knee = 0.6, Room = 0.9 - Knee;
        for (float& v : b) {
            double y = v * gain;
            const double m = std::abs(y);
            if (m > Knee) y = std::copysign(Knee + Room * std::tanh((m - Knee) / Room), y);
            v = static_cast<float>(y);
        }
    }
}

std::vector<int16_t> Synth::ToPcm(const Buffer& b) {
    std::vector<int16_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.0f, 1.0f) * 32767));
    return out;
}
