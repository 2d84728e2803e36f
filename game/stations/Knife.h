// The knife station: a scene object with a collider on the track whose contact makes a workpiece's
// Slice cut itself; the knife only carries the id sent with each of its cuts. Depends on platform/core.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"

class Knife : public Engine::Component {
public:
    int32_t sliceId = 0; // drawn on the first frame; one knife cuts a given piece once

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
};
