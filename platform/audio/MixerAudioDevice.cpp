#include "platform/audio/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#include "platform/core/Log.h"

namespace Engine {
namespace {

bool opened = false; // SDL_mixer has one output per process

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void Quiet(const char*, int, const char*, int, const char*, ...) {}
#endif

// On a machine without a sound card ALSA prints its failed lookups to stderr before SDL moves on; SDL's
// own error says the same, in the one line we log, so ALSA (loaded by SDL on demand) is told to be quiet.
void QuietAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&Quiet);
        return true; // kept loaded, so the handler stays
    }();
    (void)done;
#endif
}

} // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::Open(std::string* why) {
    auto fail = [why](std::string reason) -> std::unique_ptr<MixerAudioDevice> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (opened) return fail("the audio output is already in use");
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("no audio driver: ") + SDL_GetError());
    if (Mix_OpenAudioDevice(Rate, AUDIO_S16SYS, 2, BufferFrames, nullptr, 0) != 0) {
        std::string reason = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason);
    }
    std::unique_ptr<MixerAudioDevice> device(new MixerAudioDevice());
    Mix_AllocateChannels(Channels);
    Mix_QuerySpec(&device->outRate_, &device->outFormat_, &device->outChannels_);
    opened = true;
    return device;
}

MixerAudioDevice::~MixerAudioDevice() {
    Mix_HaltChannel(-1);
    for (auto& [key, converted] : chunks_)
        Mix_FreeChunk(converted->chunk);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = false;
}

Mix_Chunk* MixerAudioDevice::ChunkFor(const AudioClip& clip, float pitch) {
    const int32_t cents = static_cast<int32_t>(std::lround(pitch * 100));
    auto& slot = chunks_[{&clip, cents}];
    if (slot) return slot->chunk;
    // Claiming the clip was recorded faster or slower makes SDL's resampler change its pitch.
    const int rate = static_cast<int>(std::lround(clip.sampleRate() * (cents / 100.0)));
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), rate, outFormat_,
                                                 static_cast<Uint8>(outChannels_), outRate_);
    if (!stream) {
        Log::Error("audio: cannot convert '" + clip.name() + "': " + SDL_GetError());
        chunks_.erase({&clip, cents});
        return nullptr;
    }
    auto converted = std::make_unique<Converted>();
    SDL_AudioStreamPut(stream, clip.samples().data(), static_cast<int>(clip.samples().size() * sizeof(int16_t)));
    SDL_AudioStreamFlush(stream);
    converted->bytes.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
    const int got = SDL_AudioStreamGet(stream, converted->bytes.data(), static_cast<int>(converted->bytes.size()));
    SDL_FreeAudioStream(stream);
    converted->bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
    converted->chunk = converted->bytes.empty()
                           ? nullptr
                           : Mix_QuickLoad_RAW(converted->bytes.data(), static_cast<Uint32>(converted->bytes.size()));
    if (!converted->chunk) {
        chunks_.erase({&clip, cents});
        return nullptr;
    }
    slot = std::move(converted);
    return slot->chunk;
}

int64_t MixerAudioDevice::Play(const Start& start) {
    Mix_Chunk* chunk = ChunkFor(*start.clip, start.pitch);
    if (!chunk) return -1;
    const int channel = Mix_PlayChannel(-1, chunk, start.loop ? -1 : 0);
    if (channel < 0 || channel >= Channels) return -1; // every channel busy: this sound is dropped
    Mix_Volume(channel, static_cast<int>(std::lround(start.volume * MIX_MAX_VOLUME)));
    const int64_t id = nextId_++;
    voiceOn_[static_cast<size_t>(channel)] = id;
    return id;
}

int MixerAudioDevice::Channel(int64_t voice) const {
    for (int c = 0; c < Channels; ++c) {
        if (voiceOn_[static_cast<size_t>(c)] == voice) return c;
    }
    return -1;
}

void MixerAudioDevice::Stop(int64_t voice, uint64_t) {
    const int c = Channel(voice);
    if (c >= 0) Mix_HaltChannel(c);
}

void MixerAudioDevice::SetVolume(int64_t voice, float volume) {
    const int c = Channel(voice);
    if (c >= 0) Mix_Volume(c, static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

bool MixerAudioDevice::IsPlaying(int64_t voice) const {
    const int c = Channel(voice);
    return c >= 0 && Mix_Playing(c) != 0;
}

void MixerAudioDevice::Forget(const AudioClip& clip) {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->first.first != &clip) {
            ++it;
            continue;
        }
        for (int c = 0; c < Channels; ++c) {
            if (Mix_GetChunk(c) == it->second->chunk) Mix_HaltChannel(c);
        }
        Mix_FreeChunk(it->second->chunk);
        it = chunks_.erase(it);
    }
}

} // namespace Engine
