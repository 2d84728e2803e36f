// The box, sphere and capsule shapes of the physics layer, one per kind and world size, shared by
// every collider of that size and freed when the last one lets go. A collider whose size or scale
// changes takes another shape; a shared one is never changed. Depends on Bullet (in the source).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

class btCollisionShape;

namespace Engine::detail {

class ShapeCache {
public:
    enum class Kind : int32_t { Box, Sphere, CapsuleX, CapsuleY, CapsuleZ };
    // World units. Box: half extents; sphere: the radius in x; capsule: the radius in x and the
    // length of the cylinder between the caps in y.
    struct Key {
        Kind kind = Kind::Box;
        float x = 0, y = 0, z = 0;
    };

    ShapeCache();
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // The shape for `key`, made on first use. Each Acquire is matched by one Release.
    btCollisionShape& Acquire(const Key& key);
    void Release(const Key& key);
    // Shapes alive: one per distinct key in use.
    size_t size() const { return shapes_.size(); }

private:
    struct Shared {
        std::unique_ptr<btCollisionShape> shape;
        uint32_t users = 0;
    };
    // Keys compare by their bits, so each float value (NaN included) finds its own shape.
    struct Hash {
        size_t operator()(const Key& key) const;
    };
    struct Same {
        bool operator()(const Key& a, const Key& b) const;
    };
    std::unordered_map<Key, Shared, Hash, Same> shapes_;
};

} // namespace Engine::detail
