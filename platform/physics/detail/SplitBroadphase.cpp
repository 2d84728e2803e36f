#include "platform/physics/detail/SplitBroadphase.h"

namespace Engine::detail {

namespace {

// The alone tree numbers its proxies from here, so the shared pair cache, which orders and hashes
// pairs by these ids, never sees one id twice.
constexpr int AloneIds = 1 << 30;

struct PairWithLeaves final : btDbvt::ICollide {
    btOverlappingPairCache* cache = nullptr;
    btDbvtProxy* proxy = nullptr;
    int found = 0;
    void Process(const btDbvtNode* leaf) override {
        cache->addOverlappingPair(static_cast<btDbvtProxy*>(leaf->data), proxy);
        ++found;
    }
};

bool Empty(const btDbvtBroadphase& b) { return b.m_sets[0].m_root == nullptr && b.m_sets[1].m_root == nullptr; }

} // namespace

SplitBroadphase::SplitBroadphase(AloneTest alone, AcrossTest across, const void* context)
    : alone_(alone), across_(across), context_(context) {
    aloneTree_.m_gid = AloneIds;
    // Its leaves pair only through PairAcross; its own collide pass just keeps the tree in shape.
    aloneTree_.m_deferedcollide = true;
    aloneTree_.m_cupdates = 0; // the shared tree cleans the pair cache
    // Its leaves fly and pair with almost nothing: a leaf stretched three half-sizes ahead of its
    // motion is left in place for a few steps, and one that moves out is put back near where it was
    // rather than from the root. Only PairAcross and queries walk this tree, so its shape matters less.
    aloneTree_.m_prediction = 3;
    aloneTree_.m_sets[0].m_lkhd = 2;
}

SplitBroadphase::~SplitBroadphase() = default;

// Bullet adds one to m_gid before using it, so the first alone id is 1073741825 and the first
// shared id is 1. The test holds while shared ids stay at or below 1 << 30.
bool SplitBroadphase::IsAlone(const btBroadphaseProxy* proxy) const { return proxy->m_uniqueId > AloneIds; }

int SplitBroadphase::AloneCount() const { return aloneTree_.m_sets[0].m_leaves + aloneTree_.m_sets[1].m_leaves; }

void SplitBroadphase::PairAcross(btDbvtProxy* proxy, btDbvtBroadphase& other) {
    if (&other == &aloneTree_ && !across_(context_, proxy->m_collisionFilterGroup)) return;
    PairWithLeaves collect;
    collect.cache = &pairs_;
    collect.proxy = proxy;
    const btDbvtVolume volume = proxy->leaf->volume;
    for (btDbvt& set : other.m_sets) {
        if (set.m_root) set.collideTV(set.m_root, volume, collect);
    }
    shared_.m_newpairs += collect.found;
    shared_.m_needcleanup = true;
}

btBroadphaseProxy* SplitBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                                void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                                btDispatcher* dispatcher) {
    const bool alone = alone_(context_, collisionFilterGroup);
    btDbvtBroadphase& own = alone ? aloneTree_ : shared_;
    auto* proxy = static_cast<btDbvtProxy*>(
        own.createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher));
    // Comes after the tree's own createProxy, because PairAcross reads the volume of the new leaf.
    PairAcross(proxy, alone ? shared_ : aloneTree_);
    return proxy;
}

// The owning tree also takes the proxy's pairs out of the shared cache, cross pairs included.
void SplitBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    (IsAlone(proxy) ? aloneTree_ : shared_).destroyProxy(proxy, dispatcher);
}

void SplitBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                              btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    const bool alone = IsAlone(proxy);
    // Read before the tree's setAabb, which can replace the leaf and change its volume and stage.
    // An object going from 2..4 to 3..5 inside a non-fixed leaf of 0..10 changes none of them, so
    // its pairs still hold and the other tree is not searched.
    const btDbvtNode* leaf = proxy->leaf;
    const btDbvtVolume before = leaf->volume;
    const bool wasFixed = proxy->stage == btDbvtBroadphase::STAGECOUNT;
    (alone ? aloneTree_ : shared_).setAabb(proxy, aabbMin, aabbMax, dispatcher);
    // As the tree does for its own leaves: pair again only when the leaf grew, moved or woke.
    if (wasFixed || proxy->leaf != leaf || NotEqual(before, proxy->leaf->volume))
        PairAcross(proxy, alone ? shared_ : aloneTree_);
}

void SplitBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    (IsAlone(proxy) ? aloneTree_ : shared_).getAabb(proxy, aabbMin, aabbMax);
}

void SplitBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                              const btVector3& aabbMin, const btVector3& aabbMax) {
    shared_.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    if (!aloneOut_ && !Empty(aloneTree_)) aloneTree_.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SplitBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    shared_.aabbTest(aabbMin, aabbMax, callback);
    if (!aloneOut_ && !Empty(aloneTree_)) aloneTree_.aabbTest(aabbMin, aabbMax, callback);
}

void SplitBroadphase::aabbTestShared(const btVector3& aabbMin, const btVector3& aabbMax,
                                     btBroadphaseAabbCallback& callback) {
    shared_.aabbTest(aabbMin, aabbMax, callback);
}

void SplitBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Rebalancing and moving resting leaves to the fixed set, without the whole-tree self test.
    aloneTree_.m_deferedcollide = false;
    aloneTree_.collide(dispatcher);
    aloneTree_.m_deferedcollide = true;
    // Comes last so that its cleanup compares the alone leaves as this pass left them.
    shared_.calculateOverlappingPairs(dispatcher);
}

btOverlappingPairCache* SplitBroadphase::getOverlappingPairCache() { return &pairs_; }

const btOverlappingPairCache* SplitBroadphase::getOverlappingPairCache() const { return &pairs_; }

void SplitBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    // An empty tree reports a point at the origin, which must not be merged: alone bounds of
    // 10..20 would become 0..20. With both trees empty, that point is the answer.
    if (Empty(aloneTree_)) {
        shared_.getBroadphaseAabb(aabbMin, aabbMax);
        return;
    }
    aloneTree_.getBroadphaseAabb(aabbMin, aabbMax);
    if (Empty(shared_)) return;
    btVector3 lo, hi;
    shared_.getBroadphaseAabb(lo, hi);
    aabbMin.setMin(lo);
    aabbMax.setMax(hi);
}

void SplitBroadphase::resetPool(btDispatcher* dispatcher) {
    shared_.resetPool(dispatcher);
    if (Empty(aloneTree_)) {
        aloneTree_.resetPool(dispatcher);
        // Resetting the tree restarts m_gid at 0; without this line new alone proxies would get
        // ids that IsAlone takes for shared ones.
        aloneTree_.m_gid = AloneIds;
    }
}

} // namespace Engine::detail
