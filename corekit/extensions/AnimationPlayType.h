// How AnimatorExtensions starts a state: not at all, at once, or by cross-fading.
// Depends on nothing of ours.
#pragma once

#include <cstdint>

namespace CoreKit {

enum class AnimationPlayType : int32_t {
    DurationOnly, // do not play; only report the length
    Regular,      // play the state at once
    CrossFade,    // cross-fade into the state
};

} // namespace CoreKit
