#include "game/audio/StationSound.h"

#include <algorithm>
#include <vector>

#include "game/audio/GameSounds.h"
#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/render/MeshRenderer.h"

using namespace Engine;

void StationSound::Reflect(Fields& f) {
    f("kind", kind);
    f("volume", volume);
}

void StationSound::OnCreate() {
    // Made here, not while a trigger callback is being delivered.
    Source(loop_);
    Source(shots_);
}

void StationSound::OnFirstFrame() {
    // Decoded while the level starts, not in the frame a piece first meets the station.
    std::vector<const char*> clips;
    switch (kind) {
    case Kind::Saw:
        clips = {GameSounds::SawLoop, GameSounds::Sawdust};
        break;
    case Kind::Polisher:
        clips = {GameSounds::PolishLoop};
        break;
    case Kind::Knife:
        clips = {GameSounds::Knife};
        break;
    case Kind::Carver:
        clips = {GameSounds::Chip};
        break;
    case Kind::Door:
        clips = {GameSounds::Door};
        break;
    case Kind::Shaper:
        clips = {GameSounds::Press, GameSounds::Discard};
        break;
    case Kind::Painter:
        clips = {GameSounds::PaintLoop};
        break;
    }
    AudioSystem& audio = AudioSystem::Of(world());
    for (const char* clip : clips)
        audio.Prepare(clip);
}

AudioSource& StationSound::Source(Ref<AudioSource>& slot) {
    if (!slot) slot = Ref<AudioSource>(&sceneObject().AddComponent<AudioSource>());
    return *slot;
}

void StationSound::Shot(const char* clip, float pitch) {
    const double now = Time::PreciseTime();
    if (lastShot_ >= 0 && now - lastShot_ < Spacing) return;
    lastShot_ = now;
    GameSounds::PlayOn(Source(shots_), clip, volume, pitch);
}

void StationSound::Loop(const char* clip, bool on) {
    AudioSource& source = Source(loop_);
    if (!on) {
        source.Stop();
        return;
    }
    if (source.isPlaying()) return;
    source.clip = AudioSystem::Of(world()).LoadClip(clip);
    source.volume = volume * GameSounds::LoopVolume;
    source.loop = true;
    source.Play();
}

void StationSound::OnTriggerBegin(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    switch (kind) {
    case Kind::Saw:
        ++inside_;
        Loop(GameSounds::SawLoop, true);
        Shot(GameSounds::Sawdust);
        break;
    case Kind::Polisher:
        ++inside_;
        Loop(GameSounds::PolishLoop, true);
        break;
    case Kind::Knife:
        Shot(GameSounds::Knife);
        break;
    case Kind::Carver:
        Shot(GameSounds::Chip);
        break;
    case Kind::Door:
        Shot(GameSounds::Door);
        break;
    case Kind::Shaper: {
        // The shaper has already answered: a shaped piece hides its old mesh, a small one leaves the registry,
        // and one the saw held passes untouched.
        Ref<MeshRenderer> renderer = wood->GetComponent<MeshRenderer>();
        const auto& woods = GameManager::Instance().woods;
        if (renderer && !renderer->enabled())
            Shot(GameSounds::Press);
        else if (std::find(woods.begin(), woods.end(), wood) == woods.end())
            Shot(GameSounds::Discard);
        break;
    }
    case Kind::Painter:
        break;
    }
}

void StationSound::OnTriggerStay(Ref<Collider> other) {
    if (kind != Kind::Painter || !other->CompareTag("Player")) return;
    Ref<MeshRenderer> renderer = other->GetComponent<MeshRenderer>();
    if (!renderer || !renderer->enabled()) return;
    lastStay_ = Time::PreciseTime();
    Loop(GameSounds::PaintLoop, true);
}

void StationSound::OnTriggerEnd(Ref<Collider> other) {
    if (!other->GetComponent<Wood>() || (kind != Kind::Saw && kind != Kind::Polisher)) return;
    inside_ = std::max(0, inside_ - 1);
    if (inside_ == 0) Loop(nullptr, false);
}

void StationSound::OnFrame() {
    if (kind == Kind::Painter && lastStay_ >= 0 && Time::PreciseTime() - lastStay_ > SprayHold) {
        lastStay_ = -1;
        Loop(nullptr, false);
    }
}

void StationSound::OnDeactivate() {
    inside_ = 0;
    if (loop_) loop_->Stop();
}
