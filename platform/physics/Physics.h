// Scene queries against the current World's physics: rays and sphere sweeps
// with layer masks, the layer collision matrix, plus the layer constants the game relies on.
// Depends on RaycastHit; forwards to PhysicsWorld.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace Engine {

class Physics {
public:
    static constexpr int32_t NoQueriesLayer = 2;
    static constexpr int32_t PaintableLayer = 6;
    static constexpr uint32_t AllLayers = 0xffffffffu;
    static constexpr uint32_t DefaultQueryMask = ~(1u << NoQueriesLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static constexpr uint32_t LayerBit(int32_t layer) { return 1u << uint32_t(layer); }

    // The nearest hit along the ray, triggers included.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = Infinity,
                        uint32_t layerMask = DefaultQueryMask);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Infinity,
                        uint32_t layerMask = DefaultQueryMask);
    // The nearest hit on each collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Infinity, uint32_t layerMask = DefaultQueryMask);
    // Each collider the swept sphere touches, nearest first; colliders overlapping the start report distance 0.
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance = Infinity, uint32_t layerMask = DefaultQueryMask);
    // Pushes transforms moved by code into the simulation now; queries do it themselves.
    static void SyncTransforms();
    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    // The layer collision matrix of the current world (see PhysicsWorld); a scene authors it with
    // a PhysicsSettings component.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);
};

} // namespace Engine
