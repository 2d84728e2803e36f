// What the physics layer's Bullet side shares: the collision groups its objects and queries use,
// the layer and trigger bits an overlap proxy carries, and conversions to and from Bullet's types.
// Depends on platform/core (Math) and Bullet.
#pragma once

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cstdint>

#include "platform/core/Math.h"

namespace Engine::detail {

// Overlap proxies pair with each other; triangle meshes exist only for queries.
constexpr int GroupProxy = 1;
constexpr int GroupRayMesh = 2;
constexpr int GroupQuery = 4;
constexpr int MaskProxy = GroupProxy | GroupQuery;
constexpr int MaskRayMesh = GroupQuery;
// Overlap proxies carry their object's layer and whether they are a trigger above the group bits,
// where no mask looks, so the pair filter reads them from the proxy without touching the object.
constexpr int LayerShift = 8;
constexpr int TriggerBit = 1 << 13;
inline int ProxyGroup(int32_t layer, bool trigger) {
    return GroupProxy | (std::clamp(layer, 0, 31) << LayerShift) | (trigger ? TriggerBit : 0);
}
inline int32_t ProxyLayer(const btBroadphaseProxy* proxy) { return (proxy->m_collisionFilterGroup >> LayerShift) & 31; }

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

} // namespace Engine::detail
