// Destroys its object `seconds` of game time after the component was created.
// Depends on platform/core.
#pragma once

#include "platform/core/Component.h"

namespace Engine {

class Lifetime : public Component {
public:
    float seconds = 1;

    void Reflect(Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    double createdAt_ = 0;
};

} // namespace Engine
