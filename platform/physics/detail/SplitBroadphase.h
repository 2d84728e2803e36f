// The physics layer's broadphase: two Bullet trees sharing one pair cache. Objects on layers that
// ignore their own layer (chips: thousands, short-lived, never touching one another) sit in a tree of
// their own that is only ever tested against the other tree, so they never walk each other's nodes.
// Depends on Bullet's dynamic AABB tree broadphase.
#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>

namespace Engine::detail {

class SplitBroadphase final : public btBroadphaseInterface {
public:
    // `alone(group)` says whether a proxy of that filter group goes to the tree of objects that
    // never pair with each other; read when the proxy is made. `across(group)`, whether a proxy of
    // the shared tree may pair with any of the other tree's (a piece moving through a cloud of chips
    // that ignore it need not walk them); read each time the proxy is made or moves.
    using AloneTest = bool (*)(const void* context, int collisionFilterGroup);
    using AcrossTest = bool (*)(const void* context, int collisionFilterGroup);
    SplitBroadphase(AloneTest alone, AcrossTest across, const void* context);
    ~SplitBroadphase() override;
    SplitBroadphase(const SplitBroadphase&) = delete;
    SplitBroadphase& operator=(const SplitBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    // aabbTest on the shared tree alone, for a caller that meets none of the other tree's objects.
    void aabbTestShared(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback);
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override;
    const btOverlappingPairCache* getOverlappingPairCache() const override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void resetPool(btDispatcher* dispatcher) override;
    void printStats() override {}

    // Proxies in the tree of objects that never pair with each other.
    int AloneCount() const;
    // While set, rayTest and aabbTest walk the shared tree only: for a query that could take none of
    // the other tree's objects.
    void LeaveAloneOut(bool out) { aloneOut_ = out; }

private:
    bool IsAlone(const btBroadphaseProxy* proxy) const;
    // Pairs `proxy` (of one tree) with what its leaf overlaps in the other tree, if it may pair there.
    void PairAcross(btDbvtProxy* proxy, btDbvtBroadphase& other);

    AloneTest alone_;
    AcrossTest across_;
    const void* context_;
    btHashedOverlappingPairCache pairs_;
    btDbvtBroadphase shared_{&pairs_};
    btDbvtBroadphase aloneTree_{&pairs_};
    bool aloneOut_ = false;
};

} // namespace Engine::detail
