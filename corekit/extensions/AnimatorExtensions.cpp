/*
 * Starts animator states and measures the clips behind them. Duration and YieldDuration both go
 * through Measure, which turns an index into a state name where needed, and then PlayAndMeasure,
 * which finds the clip, copies its length and only then starts the state. A missing clip or state
 * comes back as an empty optional: Duration flattens it to 0, YieldDuration turns it into an empty
 * wait. Nothing is remembered here between calls.
 */
#include "corekit/extensions/AnimatorExtensions.h"

#include <optional>
#include <string>

namespace CoreKit {
using Engine::Animator;
using Engine::Ref;

namespace {

// The clip list is read anew on every call: the animator's clips may change between calls.
const Engine::AnimationClip* ClipNamed(const Animator& animator, std::string_view name) {
    for (const Engine::AnimationClip& clip : animator.Clips()) {
        if (clip.name == name) return &clip;
    }
    return nullptr;
}

// The name of the state with that identifier, or none.
std::optional<std::string_view> StateName(const Animator& animator, int32_t id) {
    // With three states, 0 to 2 pass, while -1 and 3 give none.
    if (id < 0 || static_cast<size_t>(id) >= animator.states.size()) return std::nullopt;
    // The view points into the animator's own state, so it must not be kept. PlayAndMeasure is
    // done with it before it starts anything.
    return std::string_view(animator.states[static_cast<size_t>(id)].name);
}

// State is a name or an index. It is passed on as the caller gave it to pick the matching
// PlayAnimationByType overload, while the clip is looked up by name in both cases.
template <class State>
std::optional<float> PlayAndMeasure(Animator& animator, State state, std::string_view clipName,
                                    AnimationPlayType playType, float crossFadeTime) {
    const Engine::AnimationClip* clip = ClipNamed(animator, clipName);
    // Leaving here keeps the state from being started even for Regular or CrossFade, so a caller
    // that gets no length knows nothing was played.
    if (!clip) return std::nullopt;
    const float length = clip->length; // playing may run events that change the clip list
    AnimatorExtensions::PlayAnimationByType(animator, state, playType, crossFadeTime);
    return length;
}

std::optional<float> Measure(Animator& animator, std::string_view name, AnimationPlayType playType, float fade) {
    return PlayAndMeasure(animator, name, name, playType, fade);
}

std::optional<float> Measure(Animator& animator, int32_t id, AnimationPlayType playType, float fade) {
    const auto name = StateName(animator, id);
    if (!name) return std::nullopt;
    return PlayAndMeasure(animator, id, *name, playType, fade);
}

// A clip of length 0 still gives a wait that tests true; only a missing length gives the empty
// one.
OptionalWait WaitFor(std::optional<float> seconds) { return seconds ? OptionalWait(*seconds) : OptionalWait(); }

} // namespace

void AnimatorExtensions::SafePlay(const Ref<Animator>& animator, std::string_view animationName) {
    if (animator) animator->Play(animationName);
}
void AnimatorExtensions::SafePlay(const Ref<Animator>& animator, int32_t animationId) {
    if (animator) animator->Play(animationId);
}
void AnimatorExtensions::SafeCrossFade(const Ref<Animator>& animator, std::string_view animationName, float fadeTime) {
    if (animator) animator->CrossFade(animationName, fadeTime);
}
void AnimatorExtensions::SafeCrossFade(const Ref<Animator>& animator, int32_t animationId, float fadeTime) {
    if (animator) animator->CrossFade(animationId, fadeTime);
}

// The fade time is read only for CrossFade. DurationOnly matches neither branch, which is how
// Duration can measure without playing.
void AnimatorExtensions::PlayAnimationByType(Animator& animator, std::string_view animationName,
                                             AnimationPlayType playType, float crossFadeTime) {
    if (playType == AnimationPlayType::CrossFade)
        animator.CrossFade(animationName, crossFadeTime);
    else if (playType == AnimationPlayType::Regular)
        animator.Play(animationName);
}
void AnimatorExtensions::PlayAnimationByType(Animator& animator, int32_t animationId, AnimationPlayType playType,
                                             float crossFadeTime) {
    if (playType == AnimationPlayType::CrossFade)
        animator.CrossFade(animationId, crossFadeTime);
    else if (playType == AnimationPlayType::Regular)
        animator.Play(animationId);
}

float AnimatorExtensions::Duration(Animator& animator, std::string_view animationName, AnimationPlayType playType,
                                   float crossFadeTime) {
    // A result of 0 may mean a missing clip or a clip of no length. A caller that must tell them
    // apart can test the wait from YieldDuration.
    return Measure(animator, animationName, playType, crossFadeTime).value_or(0);
}
float AnimatorExtensions::Duration(Animator& animator, int32_t id, AnimationPlayType playType, float crossFadeTime) {
    return Measure(animator, id, playType, crossFadeTime).value_or(0);
}

OptionalWait AnimatorExtensions::YieldDuration(Animator& animator, int32_t id, AnimationPlayType playType,
                                               float crossFadeTime) {
    return WaitFor(Measure(animator, id, playType, crossFadeTime));
}
OptionalWait AnimatorExtensions::YieldDuration(Animator& animator, std::string_view animationName,
                                               AnimationPlayType playType, float crossFadeTime) {
    return WaitFor(Measure(animator, animationName, playType, crossFadeTime));
}

} // namespace CoreKit
