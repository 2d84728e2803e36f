// The range an inspector holds a numeric field to while it is edited: x the minimum, y the
// maximum. Data only; the running program does not clamp. Depends on platform/reflect and the engine math.
#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/reflect/PropertyAttribute.h"

namespace CoreKit {

class ClampAttribute final : public Engine::PropertyAttribute {
public:
    ClampAttribute(float min, float max) : clampLimits_(min, max) {}

    const Engine::Vector2& ClampLimits() const { return clampLimits_; }

    std::unique_ptr<Engine::PropertyAttribute> Clone() const override {
        return std::make_unique<ClampAttribute>(*this);
    }

private:
    Engine::Vector2 clampLimits_;
};

} // namespace CoreKit
