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
    clip->frames_ = clip->samples_.size() / static_cast<size_t>(channels);
    return clip;
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (!encoded_.empty()) {
        Decoded();
        // The length the stream's last page gave stands: silence for one that decodes short, no more than it said.
        samples_.resize(frames_ * static_cast<size_t>(channels_));
    }
    return samples_;
}

size_t AudioClip::Decoded() const {
    int channels = 0, rate = 0;
    short* out = nullptr;
    const int frames =
        stb_vorbis_decode_memory(encoded_.data(), static_cast<int>(encoded_.size()), &channels, &rate, &out);
    const size_t count = frames > 0 && out && channels == channels_ ? static_cast<size_t>(frames) : 0;
    samples_.assign(out, out + count * static_cast<size_t>(channels_));
    std::free(out);
    std::vector<uint8_t>().swap(encoded_);
    return count;
}

std::unique_ptr<AudioClip> AudioClip::Decode(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) throw std::runtime_error("the file is empty");
    if (bytes.size() > size_t{INT32_MAX}) throw std::runtime_error("the file is too large");
    if (EndsWith(path, ".ogg")) {
        int error = 0;
        stb_vorbis* stream = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
        if (!stream) throw std::runtime_error("expected an Ogg Vorbis stream");
        const stb_vorbis_info info = stb_vorbis_get_info(stream);
        const unsigned int frames = stb_vorbis_stream_length_in_samples(stream);
        stb_vorbis_close(stream);
        const auto channels = static_cast<int32_t>(info.channels);
        if (channels < 1 || channels > 2)
            throw std::runtime_error("expected mono or stereo, got " + std::to_string(channels) + " channels");
        auto clip = FromSamples(path, static_cast<int32_t>(info.sample_rate), channels, {});
        clip->encoded_ = bytes;
        clip->frames_ = frames;
        // A stream whose length cannot be told from its last page is decoded now, and is as long as it decodes.
        if (frames == 0) clip->frames_ = clip->Decoded();
        return clip;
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
