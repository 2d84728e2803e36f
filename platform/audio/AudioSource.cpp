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
    World* world = World::CurrentOrNull();
    if (AudioSystem* audio = world ? world->Get<AudioSystem>() : nullptr) audio->Stop(*this);
}

void AudioSource::Play() { AudioSystem::Of(World::Current()).Play(*this, clip, 1, true); }

void AudioSource::PlayOneShot(Ref<AudioClip> other, float volumeScale) {
    AudioSystem::Of(World::Current()).Play(*this, other, volumeScale, false);
}

void AudioSource::Stop() {
    World* world = World::CurrentOrNull();
    if (AudioSystem* audio = world ? world->Get<AudioSystem>() : nullptr) audio->Stop(*this);
}

bool AudioSource::isPlaying() const {
    const World* world = World::CurrentOrNull();
    const AudioSystem* audio = world ? world->Get<AudioSystem>() : nullptr;
    return audio && audio->IsPlaying(*this);
}

} // namespace Engine
