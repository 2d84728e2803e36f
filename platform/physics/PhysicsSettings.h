// A scene's physics settings, authored as a component on one of its objects: the layer pairs that
// do not collide. Applied to the world's simulation when the component activates (a scene load).
// Depends on platform/core and PhysicsWorld.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Engine {

class PhysicsSettings : public Component {
public:
    // Each [a, b] is a layer pair (0..31) that neither collides nor meets as triggers; every pair
    // not listed collides. The list replaces the world's whole matrix.
    std::vector<Vector2Int> ignoreLayerCollisions;

    void Reflect(Fields& f) override;
    void OnActivate() override;
};

} // namespace Engine
