#include "platform/audio/AudioLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

double AudioLevel::RmsDb(const AudioClip& clip) { return RmsDb(clip.samples(), clip.sampleRate(), clip.channels()); }

double AudioLevel::RmsDb(const std::vector<int16_t>& samples, int32_t sampleRate, int32_t channels) {
    const double silent = -std::numeric_limits<double>::infinity();
    if (samples.empty() || sampleRate <= 0 || channels <= 0) return silent;
    const size_t block = std::max<size_t>(1, static_cast<size_t>(sampleRate / 100) * static_cast<size_t>(channels));
    std::vector<double> energy; // mean square of each block
    for (size_t at = 0; at < samples.size(); at += block) {
        const size_t end = std::min(samples.size(), at + block);
        double sum = 0;
        for (size_t i = at; i < end; ++i) {
            const double x = samples[i] / 32768.0;
            sum += x * x;
        }
        energy.push_back(sum / static_cast<double>(end - at));
    }
    const double loudest = *std::max_element(energy.begin(), energy.end());
    if (loudest <= 0) return silent;
    const double gate = loudest * 1e-3; // -30 dB
    double sum = 0;
    size_t n = 0;
    for (double e : energy) {
        if (e >= gate) {
            sum += e;
            ++n;
        }
    }
    return 10 * std::log10(sum / static_cast<double>(n));
}

double AudioLevel::PeakDb(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak > 0 ? 20 * std::log10(peak / 32768.0) : -std::numeric_limits<double>::infinity();
}

} // namespace Engine
