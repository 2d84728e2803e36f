#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/assets/AssetPaths.h"
#include "platform/audio/AudioLevel.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The game's sounds as shipped: assets/sounds/NAME.ogg, the loops named NAME-loop.ogg.
struct Shipped {
    std::string name;
    bool loop;
    std::unique_ptr<AudioClip> clip;
};

std::vector<Shipped> ShippedSounds(uintmax_t* bytes) {
    std::vector<Shipped> out;
    *bytes = 0;
    for (const auto& entry : fs::directory_iterator(AssetPaths::Root() / "sounds")) {
        *bytes += entry.file_size();
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".ogg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.push_back({name, name.ends_with("-loop.ogg"), AudioClip::Decode("sounds/" + name, data)});
    }
    std::sort(out.begin(), out.end(), [](const Shipped& a, const Shipped& b) { return a.name < b.name; });
    return out;
}

// RMS of `frames` frames from `start`, in dB of full scale.
double SpanDb(const AudioClip& clip, size_t start, size_t frames) {
    const auto& s = clip.samples();
    const size_t ch = static_cast<size_t>(clip.channels());
    double sum = 0;
    for (size_t i = start * ch; i < (start + frames) * ch; ++i)
        sum += (s[i] / 32768.0) * (s[i] / 32768.0);
    return 10 * std::log10(sum / static_cast<double>(frames * ch) + 1e-12);
}

TEST(ShippedSounds, OneLoudnessNoClicksSeamlessLoopsAndSmall) {
    uintmax_t bytes = 0;
    const auto sounds = ShippedSounds(&bytes);
    ASSERT_GE(sounds.size(), 15u);
    EXPECT_LT(bytes, 500u * 1000u) << "the shipped sounds";
    double quietest = 0, loudest = -200;
    for (const Shipped& s : sounds) {
        SCOPED_TRACE(s.name);
        const AudioClip& clip = *s.clip;
        ASSERT_GT(clip.seconds(), 0.05);
        const double rms = AudioLevel::RmsDb(clip);
        EXPECT_LT(AudioLevel::PeakDb(clip.samples()), -0.1) << "clipped";
        const size_t edge = static_cast<size_t>(clip.sampleRate() / 200); // 5 ms
        if (s.loop) {
            // The seam sounds like the middle: no level jump and no step bigger than the clip takes inside.
            EXPECT_NEAR(SpanDb(clip, 0, edge * 4), SpanDb(clip, clip.frames() - edge * 4, edge * 4), 3.0);
            const auto& x = clip.samples();
            const size_t ch = static_cast<size_t>(clip.channels());
            int largestStep = 0;
            for (size_t i = ch; i < x.size(); ++i)
                largestStep = std::max(largestStep, std::abs(x[i] - x[i - ch]));
            EXPECT_LE(std::abs(x.front() - x[x.size() - ch]), largestStep);
            continue;
        }
        quietest = std::min(quietest, rms);
        loudest = std::max(loudest, rms);
        // Faded in and out: each end starts at silence; the first millisecond is still rising (attacks fade in
        // over a few), the last is far below the sound (tails fade out over at least 20 ms).
        const size_t ms = static_cast<size_t>(clip.sampleRate() / 1000);
        EXPECT_LT(std::abs(clip.samples().front()), 328) << "starts with a click";
        EXPECT_LT(std::abs(clip.samples().back()), 328) << "ends with a click";
        EXPECT_LT(SpanDb(clip, 0, ms), rms - 6) << "starts with a click";
        EXPECT_LT(SpanDb(clip, clip.frames() - ms, ms), rms - 20) << "ends with a click";
    }
    EXPECT_LE(loudest - quietest, 3.0) << "one-shots from " << quietest << " to " << loudest << " dBFS";
}

} // namespace
