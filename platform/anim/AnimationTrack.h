// A keyed property of one object under the animator: its path (child names
// joined by '/', empty for the animator's own object), the property and the
// keys, linearly interpolated. Depends on Keyframe.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Keyframe.h"

namespace Engine {

struct AnimationTrack {
    std::string path;
    std::string property = "localPosition"; // localPosition, localRotation (Euler degrees) or localScale
    std::vector<Keyframe> keys;             // ascending times

    void Reflect(Fields& f) {
        f("path", path);
        f("property", property);
        f("keys", keys);
    }
};

} // namespace Engine
