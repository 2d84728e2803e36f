// The device of headless runs and tests: mixes nothing, ends each voice when game time has
// passed its length (at its pitch) and records every start, so tests can read what a run played.
// Touches no scene state, so a run's state hash is the same with or without sound. Depends on AudioDevice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

namespace Engine {

class NullAudioDevice final : public AudioDevice {
public:
    struct Played {
        std::string clip; // its path
        uint64_t frame = 0;
        float volume = 0;
        float pitch = 1;
        bool loop = false;
        int64_t endFrame = -1; // when it was stopped or ran out; -1 while it plays
    };

    int64_t Play(const Start& start) override;
    void Stop(int64_t voice, uint64_t frame) override;
    void SetVolume(int64_t voice, float volume) override;
    bool IsPlaying(int64_t voice) const override;
    void Advance(double seconds, uint64_t frame) override;

    const std::vector<Played>& played() const { return played_; }
    void ClearPlayed() {
        played_.clear();
        for (Voice& v : voices_)
            v.record = SIZE_MAX;
    }
    size_t PlayingCount() const { return voices_.size(); }

private:
    struct Voice {
        int64_t id;
        double remaining; // seconds; loops never run out
        bool loop;
        float volume;
        size_t record; // its entry in played_
    };
    const Voice* Find(int64_t id) const;
    void End(const Voice& voice, uint64_t frame);

    std::vector<Played> played_;
    std::vector<Voice> voices_;
    int64_t nextId_ = 1;
};

} // namespace Engine
