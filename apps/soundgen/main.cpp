// woodline-soundgen: makes the game's sounds from SoundBook's recipes and writes each as a 48 kHz
// mono 16-bit WAV into a folder (scripts/make-sounds encodes them for assets/sounds), listing
// what each is with its length, loudness and peak; --pictures also draws each one as a PNG.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "SoundBook.h"
#include "SoundPicture.h"
#include "platform/audio/AudioLevel.h"

namespace {

void WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& pcm) {
    std::ofstream out(file, std::ios::binary);
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(Synth::Rate);
    u32(Synth::Rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
    if (!out) throw std::runtime_error(file.string() + ": writing failed");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--pictures")) {
        std::fprintf(stderr, "usage: %s OUT_DIR [--pictures PNG_DIR]\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        std::filesystem::create_directories(out);
        if (argc == 4) std::filesystem::create_directories(argv[3]);
        for (const SoundBook::Sound& s : SoundBook::All()) {
            const std::vector<int16_t> pcm = Synth::ToPcm(s.samples);
            WriteWav(out / (s.name + ".wav"), pcm);
            if (argc == 4)
                SoundPicture::Write(s.samples, (std::filesystem::path(argv[3]) / (s.name + ".png")).string());
            std::printf("%-12s %5.2f s  rms %6.2f dBFS  peak %6.2f dBFS  %s\n", s.name.c_str(),
                        static_cast<double>(pcm.size()) / Synth::Rate, Engine::AudioLevel::RmsDb(pcm, Synth::Rate, 1),
                        Engine::AudioLevel::PeakDb(pcm), s.what.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "woodline-soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
