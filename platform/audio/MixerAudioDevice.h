// The real output: SDL2_mixer's channels on the default audio device (48 kHz, 16-bit stereo, a
// buffer of 1,024 frames). A clip is converted to the output's format once per distinct pitch
// (rounded to hundredths), resampled by SDL, and kept; SDL_mixer plays those copies. One per
// process, since SDL_mixer is. Depends on SDL2, SDL2_mixer and AudioDevice.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioDevice.h"

struct Mix_Chunk;

namespace Engine {

class MixerAudioDevice final : public AudioDevice {
public:
    static constexpr int32_t Rate = 48000;
    static constexpr int32_t BufferFrames = 1024;
    static constexpr int32_t Channels = 32;

    // The opened output, or null with the reason in `why` (no audio driver, no device, already open).
    static std::unique_ptr<MixerAudioDevice> Open(std::string* why);
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    int64_t Play(const Start& start) override;
    void Stop(int64_t voice, uint64_t frame) override;
    void SetVolume(int64_t voice, float volume) override;
    bool IsPlaying(int64_t voice) const override;
    void Advance(double, uint64_t) override {}
    void Forget(const AudioClip& clip) override;

    // The copies made so far (clip and pitch), for tests.
    size_t ConvertedCount() const { return chunks_.size(); }

private:
    struct Converted {
        std::vector<uint8_t> bytes; // in the output's format; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    MixerAudioDevice() = default;
    Mix_Chunk* ChunkFor(const AudioClip& clip, float pitch);
    int Channel(int64_t voice) const; // -1 when the voice has ended and its channel was reused

    std::map<std::pair<const AudioClip*, int32_t>, std::unique_ptr<Converted>> chunks_;
    std::array<int64_t, Channels> voiceOn_{}; // the voice each channel last started
    int64_t nextId_ = 1;
    int outRate_ = Rate;
    uint16_t outFormat_ = 0;
    int outChannels_ = 2;
};

} // namespace Engine
