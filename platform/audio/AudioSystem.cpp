#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <typeindex>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/MixerAudioDevice.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Engine {
namespace {

constexpr size_t MaxClipBytes = size_t{16} << 20;

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw std::runtime_error("no such file");
    if (std::filesystem::file_size(file, ec) > MaxClipBytes) throw std::runtime_error("larger than 16 MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot be read");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

AudioSystem& AudioSystem::Of(World& world) { return world.OwnedSystem<AudioSystem>(world); }

AudioSystem& AudioSystem::Install(World& world, SceneLoader& loader) {
    AudioSystem& audio = Of(world);
    World* w = &world;
    loader.AddAssetResolver([w](const std::string& path, const std::type_info& type) -> Object* {
        if (std::type_index(type) != std::type_index(typeid(AudioClip))) return nullptr;
        AudioSystem* system = w->Get<AudioSystem>();
        return system ? system->LoadClip(path).Get() : nullptr;
    });
    return audio;
}

AudioSystem::AudioSystem(World& world) : world_(world), device_(std::make_unique<NullAudioDevice>()) {
    world.AddSystem(*this);
}

AudioSystem::~AudioSystem() {
    for (Voice& v : voices_)
        device_->Stop(v.id, world_.clock().frameCount);
    device_.reset(); // before the clips whose copies it plays
    world_.RemoveSystem(*this);
}

Ref<AudioClip> AudioSystem::LoadClip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return Ref<AudioClip>(it->second.get());
    std::unique_ptr<AudioClip> clip;
    try {
        clip = AudioClip::Decode(path, ReadFile(AssetPaths::Resolve(path)));
    } catch (const std::exception& e) {
        Log::Error(path + ": the sound is refused and stays silent: " + e.what());
        clip = std::make_unique<AudioClip>(path);
    }
    return Keep(std::move(clip));
}

Ref<AudioClip> AudioSystem::Prepare(const std::string& path) {
    Ref<AudioClip> clip = LoadClip(path);
    if (!nullDevice()) (void)clip->samples();
    return clip;
}

Ref<AudioClip> AudioSystem::Keep(std::unique_ptr<AudioClip> clip) {
    auto& slot = clips_[clip->name()];
    if (!slot) slot = std::move(clip);
    return Ref<AudioClip>(slot.get());
}

NullAudioDevice* AudioSystem::nullDevice() { return dynamic_cast<NullAudioDevice*>(device_.get()); }

void AudioSystem::OpenOutput() {
    std::string why;
    if (auto mixer = MixerAudioDevice::Open(&why)) {
        SetDevice(std::move(mixer));
        return;
    }
    Log::Info("audio: playing silently (" + why + ")");
    if (!nullDevice()) SetDevice(std::make_unique<NullAudioDevice>());
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    for (Voice& v : voices_)
        device_->Stop(v.id, world_.clock().frameCount);
    std::erase_if(voices_, [](const Voice& v) { return !v.loop || !v.source || !v.clip; });
    device_ = std::move(device);
    for (Voice& v : voices_) {
        v.id = device_->Play({v.clip.Get(), Final(v), v.pitch, true, world_.clock().frameCount});
    }
    std::erase_if(voices_, [](const Voice& v) { return v.id < 0; });
}

void AudioSystem::SetMasterVolume(float volume) {
    masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Sync();
}

void AudioSystem::SetMuted(bool muted) {
    muted_ = muted;
    Sync();
}

float AudioSystem::Final(const Voice& voice) const {
    if (muted_ || !voice.source) return 0;
    return std::clamp(voice.source->volume * voice.scale, 0.0f, 1.0f) * masterVolume_;
}

void AudioSystem::Play(AudioSource& source, const Ref<AudioClip>& clip, float volumeScale, bool main) {
    if (main) {
        std::erase_if(voices_, [&](const Voice& v) {
            if (v.main && v.source.Get() == &source) device_->Stop(v.id, world_.clock().frameCount);
            return v.main && v.source.Get() == &source;
        });
    }
    if (!clip || clip->empty()) return;
    const float pitch = main ? std::clamp(source.pitch, 0.1f, 4.0f) : 1;
    Voice voice{Ref<AudioSource>(&source), clip, -1, main ? 1 : volumeScale, 0, pitch, main && source.loop, main};
    voice.volume = Final(voice);
    voice.id = device_->Play({clip.Get(), voice.volume, pitch, voice.loop, world_.clock().frameCount});
    if (voice.id >= 0) voices_.push_back(std::move(voice));
}

void AudioSystem::Stop(AudioSource& source) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source.Get() != &source) return false;
        device_->Stop(v.id, world_.clock().frameCount);
        return true;
    });
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source.Get() == &source && device_->IsPlaying(v.id); });
}

void AudioSystem::Sync() {
    for (Voice& v : voices_) {
        const float volume = Final(v);
        if (volume != v.volume) {
            device_->SetVolume(v.id, volume);
            v.volume = volume;
        }
    }
}

void AudioSystem::ObjectRemoved(Object& object) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source.Get() != &object && v.clip.Get() != &object) return false;
        device_->Stop(v.id, world_.clock().frameCount);
        return true;
    });
}

void AudioSystem::Run(FrameStage stage) {
    if (stage != FrameStage::Render) return;
    device_->Advance(world_.clock().deltaTime, world_.clock().frameCount);
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source && device_->IsPlaying(v.id)) return false;
        device_->Stop(v.id, world_.clock().frameCount);
        return true;
    });
    Sync();
}

} // namespace Engine
