// The sound of one station, as a sibling of the station's component: it hears the same trigger
// callbacks, after the station (it is added later), and plays what the station did: the saw's buzz
// while a piece is inside with its sawdust, the knife's cut, the carver's chips, the shaper's press or
// the discard of a small piece, the paint spray, the polisher's brushes, the turning door. Changes
// nothing in the scene. Added by GameSounds. Depends on game/line (Wood), game/flow (GameManager),
// platform audio and physics.
#pragma once

#include <cstdint>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

class StationSound : public Engine::Component {
public:
    enum class Kind : int32_t { Saw, Knife, Carver, Shaper, Painter, Polisher, Door };

    Kind kind = Kind::Saw;
    float volume = 1; // of the station's loop and one-shots

    void Reflect(Engine::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDeactivate() override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;
    void OnTriggerStay(Engine::Ref<Engine::Collider> other) override;
    void OnTriggerEnd(Engine::Ref<Engine::Collider> other) override;

    // How long the spray goes on after the last piece it painted, in seconds.
    static constexpr double SprayHold = 0.1;
    // One-shots of one station closer together than this are one sound.
    static constexpr double Spacing = 0.12;

private:
    void Shot(const char* clip, float pitch = 1);
    void Loop(const char* clip, bool on);
    Engine::AudioSource& Source(Engine::Ref<Engine::AudioSource>& slot);

    Engine::Ref<Engine::AudioSource> loop_;
    Engine::Ref<Engine::AudioSource> shots_; // its own, so stopping the loop lets a one-shot finish
    double lastShot_ = -1;
    double lastStay_ = -1;
    int32_t inside_ = 0; // pieces in the saw's or polisher's trigger
};
