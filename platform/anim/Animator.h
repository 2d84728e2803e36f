// A component that plays authored animation states: clips keying local poses of
// objects under it and calling operations of its object's components at times
// in the clip. Depends on platform/core, the clip records and Animators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorState.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Engine {

class Animator final : public Component {
public:
    std::vector<AnimatorState> states;
    std::vector<AnimationClip> clips;
    std::string defaultState; // empty: the first state

    void Reflect(Fields& f) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Switch to a state from the start of its clip; false (and logged) for an unknown state or clip.
    bool Play(std::string_view state);
    bool Play(int32_t stateIndex);
    // Switch to a state from its start, blending the keyed properties over `normalizedDuration` of its clip's length.
    bool CrossFade(std::string_view state, float normalizedDuration);
    bool CrossFade(int32_t stateIndex, float normalizedDuration);

    const std::vector<AnimationClip>& Clips() const { return clips; }
    // Empty before any state plays.
    std::string CurrentStateName() const;
    // Time in the current clip over its length; the whole part counts completed loops.
    float NormalizedTime() const;
    bool IsInTransition() const { return fading_; }

    // Moves playback on by `seconds` of game time; the Animators facility calls it every frame.
    void Advance(float seconds);

private:
    enum class Property : int32_t { LocalPosition, LocalRotation, LocalScale, Unknown };

    struct Playback {
        int32_t state = -1;
        int32_t clip = -1;
        double time = 0;                     // seconds since the state started, loops unwrapped
        std::vector<Ref<Transform>> targets; // per track of the clip
        std::vector<Property> properties;    // per track of the clip
        std::vector<size_t> eventOrder;      // event indices by time
    };
    // One keyed property during a cross-fade, with the track of each side keying it (-1: none).
    struct Channel {
        Ref<Transform> target;
        Property property;
        int32_t fromTrack;
        int32_t toTrack;
        Vector3 startValue; // the pose when the fade began, for properties the old clip does not key
        Quaternion startRotation;
    };

    int32_t FindState(std::string_view name) const;
    bool Enter(int32_t stateIndex, Playback& into);
    float Speed(const Playback& p) const;
    double ClipTime(const Playback& p) const;
    void Step(Playback& p, double seconds) const;
    static Vector3 Sample(const AnimationTrack& track, double time);
    static Vector3 Read(const Transform& t, Property property);
    static void Write(Transform& t, Property property, const Vector3& value);
    void ApplyPose();
    void ApplyFade(float weight);
    // False when an event switched state or removed this animator.
    bool FireEvents(double from, double to);
    void Fire(const AnimationEvent& event, const AnimationClip& clip);

    Playback current_;
    Playback previous_;
    std::vector<Channel> channels_;
    bool fading_ = false;
    double fadeElapsed_ = 0;
    double fadeDuration_ = 0;
    std::vector<std::string> reported_; // missing operations already logged
    uint64_t plays_ = 0;                // counts state switches, so events notice one made by an earlier event
};

} // namespace Engine
