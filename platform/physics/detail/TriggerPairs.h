// The trigger pairs overlapping after the last step, and what a step changes: the merge walk of the
// last step's sorted pairs with this step's gives begin, stay and end, delivered to the components
// of both objects. Knows nothing of Bullet. Depends on platform/core and Collider.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace Engine::detail {

class TriggerPairs {
public:
    struct Pair {
        uint64_t a, b; // collider ids, a < b
        Ref<Collider> first, second;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    enum class Kind : int32_t { Begin, Stay, End };
    struct Event {
        Kind kind;
        Ref<Collider> first, second;
    };

    // Alive, enabled and on an active object: a collider that can be in a pair.
    static bool Eligible(const Ref<Collider>& c) { return c && c->IsActiveAndEnabled(); }

    bool Empty() const { return pairs_.empty(); }
    // Pairs overlapping after the last step, less those of colliders that left since.
    size_t Count() {
        DropLeft();
        return pairs_.size();
    }
    // A collider that left keeps no pairs, so it gets no end and a fresh begin if it comes back.
    // Many chips leave in one step: their pairs go in one pass, when pairs are next read.
    void Left(uint64_t colliderId) { leftColliders_.push_back(colliderId); }
    // Drops every pair with a collider that is no longer eligible, at once.
    void DropIneligible();
    // Takes this step's pairs (sorted, unique) in place of the last step's: the events between them.
    std::vector<Event> Merge(std::vector<Pair>& now);
    // Both objects hear the event, the lower collider id's first; a failing callback is logged and
    // the others still hear. Stops once either collider is no longer eligible.
    static void Deliver(const Event& event);
    // Merge and Deliver for one step's pairs.
    void Dispatch(std::vector<Pair>& now);

private:
    void DropLeft();

    std::vector<Pair> pairs_;             // sorted, after the last step
    std::vector<uint64_t> leftColliders_; // whose pairs go before pairs are next read
};

} // namespace Engine::detail
