// A range of 3D vectors, component by component: draws x, y, then z, each in its closed
// interval; a test holds only when it holds for all three. Depends on BaseRange and the engine math.
#pragma once

#include "corekit/math/BaseRange.h"
#include "platform/core/Math.h"

namespace CoreKit {

class Vector3Range : public BaseRange<Engine::Vector3> {
public:
    Vector3Range() = default;
    Vector3Range(const Engine::Vector3& min, const Engine::Vector3& max);

    Engine::Vector3 Get(float time) const override;
    Engine::Vector3 Get() const override;
    Engine::Vector3 Clamp(Engine::Vector3 val) const override;
    void Clamp(Engine::Vector3* val) const override;
    bool IsInRangeExclusive(Engine::Vector3 val) const override;
    bool IsInRangeInclusive(Engine::Vector3 val) const override;
};

} // namespace CoreKit
