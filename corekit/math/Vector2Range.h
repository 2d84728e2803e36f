// A range of 2D vectors, component by component: draws x then y, each in its closed
// interval; a test holds only when it holds for both components. Depends on BaseRange and the engine math.
#pragma once

#include "corekit/math/BaseRange.h"
#include "platform/core/Math.h"

namespace CoreKit {

class Vector2Range : public BaseRange<Engine::Vector2> {
public:
    Vector2Range() = default;
    Vector2Range(const Engine::Vector2& min, const Engine::Vector2& max);

    Engine::Vector2 Get(float time) const override;
    Engine::Vector2 Get() const override;
    Engine::Vector2 Clamp(Engine::Vector2 val) const override;
    void Clamp(Engine::Vector2* val) const override;
    bool IsInRangeExclusive(Engine::Vector2 val) const override;
    bool IsInRangeInclusive(Engine::Vector2 val) const override;
};

} // namespace CoreKit
