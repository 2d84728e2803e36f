#include "platform/audio/NullAudioDevice.h"

#include <algorithm>

namespace Engine {

int64_t NullAudioDevice::Play(const Start& start) {
    played_.push_back({start.clip->name(), start.frame, start.volume, start.pitch, start.loop});
    const int64_t id = nextId_++;
    voices_.push_back({id, start.clip->seconds() / start.pitch, start.loop, start.volume, played_.size() - 1});
    return id;
}

void NullAudioDevice::Stop(int64_t voice, uint64_t frame) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.id != voice) return false;
        End(v, frame);
        return true;
    });
}

void NullAudioDevice::End(const Voice& voice, uint64_t frame) {
    if (voice.record < played_.size()) played_[voice.record].endFrame = static_cast<int64_t>(frame);
}

void NullAudioDevice::SetVolume(int64_t voice, float volume) {
    for (Voice& v : voices_) {
        if (v.id == voice) v.volume = volume;
    }
}

const NullAudioDevice::Voice* NullAudioDevice::Find(int64_t id) const {
    auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
    return it == voices_.end() ? nullptr : &*it;
}

bool NullAudioDevice::IsPlaying(int64_t voice) const { return Find(voice) != nullptr; }

void NullAudioDevice::Advance(double seconds, uint64_t frame) {
    for (Voice& v : voices_) {
        if (!v.loop) v.remaining -= seconds;
    }
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.loop || v.remaining > 0) return false;
        End(v, frame);
        return true;
    });
}

} // namespace Engine
