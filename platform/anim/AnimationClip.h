// An animation clip as authored on an Animator: name, length in seconds, loop
// flag, events and keyed tracks. Depends on AnimationEvent and AnimationTrack.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimationEvent.h"
#include "platform/anim/AnimationTrack.h"

namespace Engine {

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimationEvent> events;
    std::vector<AnimationTrack> tracks;

    void Reflect(Fields& f) {
        f("name", name);
        f("length", length);
        f("loop", loop);
        f("events", events);
        f("tracks", tracks);
    }
};

} // namespace Engine
