/*
 * Hands out Bullet shapes by kind and size, counting users per key. Acquire finds or builds the
 * entry and adds a user; Release drops one and destroys the shape with the last. Hashing and
 * equality both work on raw float bits, so they agree on which keys match.
 */
#include "platform/physics/detail/ShapeCache.h"

#include <btBulletCollisionCommon.h>

#include <bit>
#include <stdexcept>
#include <string>

namespace Engine::detail {

namespace {

uint64_t Bits(const ShapeCache::Key& key) {
    uint64_t h = uint64_t(uint32_t(key.kind)) * 0x9e3779b97f4a7c15ull;
    for (float v : {key.x, key.y, key.z})
        h = (h ^ std::bit_cast<uint32_t>(v)) * 0x100000001b3ull;
    return h;
}

std::unique_ptr<btCollisionShape> Make(const ShapeCache::Key& key) {
    switch (key.kind) {
    case ShapeCache::Kind::Box:
        return std::make_unique<btBoxShape>(btVector3(key.x, key.y, key.z));
    case ShapeCache::Kind::Sphere:
        return std::make_unique<btSphereShape>(key.x);
    case ShapeCache::Kind::CapsuleX:
        // Bullet adds the caps to this length: radius 0.5 and y 1 make a capsule 2 long.
        return std::make_unique<btCapsuleShapeX>(key.x, key.y);
    case ShapeCache::Kind::CapsuleY:
        return std::make_unique<btCapsuleShape>(key.x, key.y);
    case ShapeCache::Kind::CapsuleZ:
        return std::make_unique<btCapsuleShapeZ>(key.x, key.y);
    }
    throw std::logic_error("unknown shape kind " + std::to_string(int32_t(key.kind)));
}

} // namespace

size_t ShapeCache::Hash::operator()(const Key& key) const { return size_t(Bits(key)); }

bool ShapeCache::Same::operator()(const Key& a, const Key& b) const {
    // Comparing bits keeps 0.0 and -0.0 apart, although == would call them equal.
    return a.kind == b.kind && std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
           std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y) &&
           std::bit_cast<uint32_t>(a.z) == std::bit_cast<uint32_t>(b.z);
}

ShapeCache::ShapeCache() = default;
ShapeCache::~ShapeCache() = default;

btCollisionShape& ShapeCache::Acquire(const Key& key) {
    Shared& shared = shapes_[key];
    // Null only while the entry has no shape yet; later calls reuse it.
    if (!shared.shape) shared.shape = Make(key);
    ++shared.users;
    return *shared.shape;
}

void ShapeCache::Release(const Key& key) {
    auto it = shapes_.find(key);
    if (it == shapes_.end()) return;
    // Erasing frees the shape, so nothing may still point to it when its last user releases.
    if (--it->second.users == 0) shapes_.erase(it);
}

} // namespace Engine::detail
