// Playing animator states: play or cross-fade only when the animator exists, play in the way
// an AnimationPlayType names, and play while reporting the clip's length in seconds or as a
// wait for a timed routine. A state is named by its name or by the engine's identifier of it,
// its index among the animator's states. Cross-fades last a share of the state's length
// (0.1: a tenth). Depends on platform/anim, AnimationPlayType and OptionalWait.
#pragma once

#include <cstdint>
#include <string_view>

#include "corekit/extensions/AnimationPlayType.h"
#include "corekit/extensions/OptionalWait.h"
#include "platform/anim/Animator.h"
#include "platform/core/Ref.h"

namespace CoreKit {

class AnimatorExtensions {
public:
    AnimatorExtensions() = delete;

    // Nothing for a missing or destroyed animator. An unknown state is the engine's to report.
    static void SafePlay(const Engine::Ref<Engine::Animator>& animator, std::string_view animationName);
    static void SafePlay(const Engine::Ref<Engine::Animator>& animator, int32_t animationId);
    static void SafeCrossFade(const Engine::Ref<Engine::Animator>& animator, std::string_view animationName,
                              float fadeTime = 0.1f);
    static void SafeCrossFade(const Engine::Ref<Engine::Animator>& animator, int32_t animationId,
                              float fadeTime = 0.1f);

    // CrossFade cross-fades, Regular plays, DurationOnly and any other value do nothing.
    static void PlayAnimationByType(Engine::Animator& animator, std::string_view animationName,
                                    AnimationPlayType playType, float crossFadeTime = 0.1f);
    static void PlayAnimationByType(Engine::Animator& animator, int32_t animationId, AnimationPlayType playType,
                                    float crossFadeTime = 0.1f);

    // The length in seconds of the first clip (in the animator's order) named exactly like the
    // state, after playing the state by `playType`; 0 and nothing played when no clip has that
    // name. States are expected to bear the names of their clips.
    static float Duration(Engine::Animator& animator, std::string_view animationName,
                          AnimationPlayType playType = AnimationPlayType::DurationOnly, float crossFadeTime = 0.1f);
    // The same for the state with identifier `id`; 0 and nothing played when there is no such state.
    static float Duration(Engine::Animator& animator, int32_t id,
                          AnimationPlayType playType = AnimationPlayType::DurationOnly, float crossFadeTime = 0.1f);

    // As Duration, as a wait of the clip's length in game time; none where Duration gives 0 for a missing clip.
    static OptionalWait YieldDuration(Engine::Animator& animator, int32_t id,
                                      AnimationPlayType playType = AnimationPlayType::DurationOnly,
                                      float crossFadeTime = 0.1f);
    static OptionalWait YieldDuration(Engine::Animator& animator, std::string_view animationName,
                                      AnimationPlayType playType = AnimationPlayType::DurationOnly,
                                      float crossFadeTime = 0.1f);
};

} // namespace CoreKit
