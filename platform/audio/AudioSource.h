// Plays a clip from its object: at a volume and pitch, once or looping, from its first frame when
// playOnAwake is set; PlayOneShot lays other clips over it. Stops when disabled or destroyed.
// Sounds through the World's AudioSystem (made on first use). Depends on platform/core and AudioClip.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace Engine {

class AudioSource : public Component {
public:
    Ref<AudioClip> clip; // what Play plays
    float volume = 1;    // 0..1; a change reaches the playing sound at the end of the frame
    float pitch = 1;     // playback rate (2 is an octave up), 0.1 to 4, taken when the sound starts
    bool loop = false;
    bool playOnAwake = false; // play when the object first runs a frame, and each time it is enabled after

    void Reflect(Fields& f) override;
    void OnFirstFrame() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Starts clip from its beginning (again, if it was playing).
    void Play();
    // Plays `other` once over whatever this source plays, at volume × volumeScale.
    void PlayOneShot(Ref<AudioClip> other, float volumeScale = 1);
    // Stops the clip and the one-shots.
    void Stop();
    bool isPlaying() const;

private:
    bool started_ = false;
};

} // namespace Engine
