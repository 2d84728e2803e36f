#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace Engine {
namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

constexpr int32_t MaxRate = 192000;

} // namespace

AudioClip::AudioClip(std::string path) : Object(std::move(path)) {}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string path, int32_t sampleRate, int32_t channels,
                                                  std::vector<int16_t> samples) {
    if (channels < 1 || channels > 2)
        throw std::runtime_error("expected 1 or 2 channels, got " + std::to_string(channels));
    if (sampleRate < 1 || sampleRate > MaxRate)
        throw std::runtime_error("sample rate " + std::to_string(sampleRate) + " is out of range");
    auto clip = std::make_unique<AudioClip>(std::move(path));
    clip->sampleRate_ = sampleRate;
    clip->channels_ = channels;
    clip->samples_ = std::move(samples);
    clip->samples_.resize(clip->samples_.size() - clip->samples_.size() % static_cast<size_t>(channels));
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::Decode(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) throw std::runtime_error("the file is empty");
    if (bytes.size() > size_t{INT32_MAX}) throw std::runtime_error("the file is too large");
    if (EndsWith(path, ".ogg")) {
        int channels = 0, rate = 0;
        short* out = nullptr;
        const int frames =
            stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &out);
        if (frames < 0 || !out) throw std::runtime_error("expected an Ogg Vorbis stream");
        std::vector<int16_t> samples(out, out + static_cast<size_t>(frames) * static_cast<size_t>(channels));
        std::free(out);
        if (channels > 2)
            throw std::runtime_error("expected mono or stereo, got " + std::to_string(channels) + " channels");
        return FromSamples(path, rate, channels, std::move(samples));
    }
    if (EndsWith(path, ".wav")) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_AudioSpec wav{};
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buffer, &length)) {
            throw std::runtime_error(std::string("expected a WAV file: ") + SDL_GetError());
        }
        struct Free {
            Uint8* p;
            ~Free() { SDL_FreeWAV(p); }
        } owned{buffer};
        if (wav.channels < 1 || wav.channels > 2) {
            throw std::runtime_error("expected mono or stereo, got " + std::to_string(wav.channels) + " channels");
        }
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels, wav.freq) < 0) {
            throw std::runtime_error(std::string("unsupported WAV sample format: ") + SDL_GetError());
        }
        std::vector<uint8_t> work(static_cast<size_t>(length) * static_cast<size_t>(cvt.len_mult));
        std::memcpy(work.data(), buffer, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
            throw std::runtime_error(std::string("cannot convert WAV samples: ") + SDL_GetError());
        const size_t n = static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len) / sizeof(int16_t);
        std::vector<int16_t> samples(n);
        std::memcpy(samples.data(), work.data(), n * sizeof(int16_t));
        return FromSamples(path, wav.freq, wav.channels, std::move(samples));
    }
    throw std::runtime_error("expected a .ogg or .wav file");
}

} // namespace Engine
