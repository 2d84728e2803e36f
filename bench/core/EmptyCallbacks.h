// The do-nothing callees of the frame pair. Their bodies live in their own .cpp
// so neither the engine's loop nor the plain one can inline or devirtualise them.
// Depends on platform/core.
#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Bench {

class IdleComponent final : public Engine::Component {
public:
    void OnFrame() override;
};

class Tickable {
public:
    virtual ~Tickable() = default;
    virtual void Tick() = 0;
};

// A heap object whose Tick does nothing; its type is only known in the .cpp.
std::unique_ptr<Tickable> MakeIdleTickable();

} // namespace Bench
