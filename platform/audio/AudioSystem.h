// The sound of one World (world.Get<AudioSystem>(), made on first use by Of): its clips, loaded
// once per path and shared; the voices its AudioSources play; the master volume and mute; and the
// device they sound on, the null device until OpenOutput finds a real one. Runs at the render
// stage: volume changes reach the device, finished voices are let go. Install() lets scene files
// name clips as {"asset": "sounds/NAME.ogg"}. Depends on platform/core, platform/assets and the devices.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/System.h"

namespace Engine {

class AudioSource;
class NullAudioDevice;
class SceneLoader;
class World;

class AudioSystem final : public System {
public:
    static AudioSystem& Of(World& world);
    // Of(world), registered as a resolver of `loader` for clip paths.
    static AudioSystem& Install(World& world, SceneLoader& loader);
    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    void Run(FrameStage stage) override;
    void ObjectRemoved(Object& object) override;

    // "sounds/x.ogg" (or .wav) under the assets folder, decoded on the first load. A file that is
    // missing or cannot be decoded is logged once, naming it, and gives an empty clip that plays silence.
    Ref<AudioClip> LoadClip(const std::string& path);
    // LoadClip, and its samples decoded now when a real device will play it, so the frame that
    // first plays it does not decode; on the null device (headless) nothing is decoded.
    Ref<AudioClip> Prepare(const std::string& path);
    // Adds a clip made in code under its name, replacing none: the first of a name stays.
    Ref<AudioClip> Keep(std::unique_ptr<AudioClip> clip);

    // The real output when one opens, else the null device with one info line saying why. Never fails.
    // Looping sounds carry over to the new device; one-shots under way are dropped.
    void OpenOutput();
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }
    // The device when it is the null one, else null: what tests read.
    NullAudioDevice* nullDevice();

    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume); // clamped to 0..1
    bool muted() const { return muted_; }
    void SetMuted(bool muted);

    // Called by AudioSource. `main`: the source's own sound, restarted by the next Play; otherwise a one-shot.
    void Play(AudioSource& source, const Ref<AudioClip>& clip, float volumeScale, bool main);
    void Stop(AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    size_t VoiceCount() const { return voices_.size(); }

private:
    struct Voice {
        Ref<AudioSource> source;
        Ref<AudioClip> clip;
        int64_t id;
        float scale;  // of the source's volume: 1, or a one-shot's scale
        float volume; // last sent to the device
        float pitch;
        bool loop;
        bool main;
    };
    float Final(const Voice& voice) const;
    void Sync();

    World& world_;
    std::map<std::string, std::unique_ptr<AudioClip>> clips_;
    std::unique_ptr<AudioDevice> device_; // after the clips: goes first
    std::vector<Voice> voices_;
    float masterVolume_ = 1;
    bool muted_ = false;
};

} // namespace Engine
