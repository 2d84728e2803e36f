#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void AudioSource::Reflect(Fields& f) {
    f("clip", clip);
    f("volume", volume);
    f("pitch", pitch);
    f("loop", loop);
    f("playOnAwake", playOnAwake);
    f.Operation("Play", [this] { Play(); });
    f.Operation("Stop", [this] { Stop(); });
}

void AudioSource::OnFirstFrame() {
    started_ = true;
    if (playOnAwake) Play();
}

void AudioSource::OnActivate() {
    if (started_ && playOnAwake) Play();
}

void AudioSource::OnDeactivate() {
    if (AudioSystem* audio = world().Get<AudioSystem>()) audio->Stop(*this);
}

void AudioSource::Play() { AudioSystem::Of(world()).Play(*this, clip, 1, true); }

void AudioSource::PlayOneShot(Ref<AudioClip> other, float volumeScale) {
    AudioSystem::Of(world()).Play(*this, other, volumeScale, false);
}

void AudioSource::Stop() {
    if (AudioSystem* audio = world().Get<AudioSystem>()) audio->Stop(*this);
}

bool AudioSource::isPlaying() const {
    const AudioSystem* audio = world().Get<AudioSystem>();
    return audio && audio->IsPlaying(*this);
}

} // namespace Engine
