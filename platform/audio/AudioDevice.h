// Where an AudioSystem's voices sound: the mixer on a real output, or the null device of headless
// runs and tests. Volumes are final (source, one-shot scale, master and mute already applied).
// Depends on AudioClip.
#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace Engine {

class AudioDevice {
public:
    struct Start {
        const AudioClip* clip = nullptr; // not empty
        float volume = 1;                // 0..1
        float pitch = 1;                 // playback rate, > 0
        bool loop = false;
        uint64_t frame = 0; // of the World, for the record
    };

    virtual ~AudioDevice() = default;
    // A voice id, or -1 when nothing could start (no channel free).
    virtual int64_t Play(const Start& start) = 0;
    // `frame`: the World's, for the record.
    virtual void Stop(int64_t voice, uint64_t frame) = 0;
    virtual void SetVolume(int64_t voice, float volume) = 0;
    virtual bool IsPlaying(int64_t voice) const = 0;
    // Game time passed since the last call; a device that mixes on its own thread ignores it.
    virtual void Advance(double seconds, uint64_t frame) = 0;
    // The clip is going away: drop anything made from it.
    virtual void Forget(const AudioClip&) {}
};

} // namespace Engine
