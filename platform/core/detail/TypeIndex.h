// The world's type search: per searched type, the searchable components that pass its test, in
// creation order. Built on the first search for the type, then kept up to date as components
// become searchable or stop being so (registered, not being destroyed, object active in the
// hierarchy). Depends on Component and SceneObject.
#pragma once

#include <cstddef>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/SceneObject.h"

namespace Engine::detail {

class TypeIndex {
public:
    struct Member {
        Component* component; // null: left since the last tidy-up, a hole that keeps the order
        size_t order;         // the component's worldIndex_, refreshed when the world compacts
    };
    struct TypeList {
        bool (*is)(const Component*);
        std::vector<Member> members;
        size_t holes = 0;
    };

    // Search slots are handed out once per type and process, on first use, like system slots.
    static size_t NextSearchSlot();
    template <class T> static size_t SearchSlotOf() {
        static const size_t slot = NextSearchSlot();
        return slot;
    }
    template <class T> static bool IsA(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
    // The list holds only components that passed IsA<T>, so a static downcast is enough where C++ allows one.
    template <class T> static T* As(Component* c) {
        if constexpr (requires(Component * p) { static_cast<T*>(p); }) {
            return static_cast<T*>(c);
        } else {
            return dynamic_cast<T*>(c);
        }
    }

    // Registered, not being destroyed, on an object active in the hierarchy, not a Transform.
    static bool Searchable(const Component& component);

    // The list of a searched type; `components` (creation order) fills it on the first search.
    const TypeList& Matching(size_t slot, bool (*is)(const Component*),
                             const std::vector<Component*>& components) const;
    // No type was searched yet: nothing to keep up to date.
    bool Empty() const { return typeLists_.empty(); }
    // `component` became searchable, or stopped being so.
    void Listed(Component& component);
    void Unlisted(Component& component);
    // Drops the holes of lists that have many; `renumbered` after the world compacted: every list,
    // with the components' new numbers.
    void Tidy(bool renumbered);

private:
    // Which lists a component of this dynamic type belongs in; worked out once per type.
    const std::vector<TypeList*>& ListsFor(const Component& component) const;
    static std::vector<Member>::iterator Position(std::vector<Member>& members, size_t order);
    static void Tidy(TypeList& list, bool renumbered);
    static bool Untidy(const TypeList& list) { return list.holes * 4 > list.members.size(); }

    mutable std::vector<std::unique_ptr<TypeList>> typeLists_; // by SearchSlotOf<T>(), null until searched
    mutable std::unordered_map<const std::type_info*, std::vector<TypeList*>> listsOfType_; // by dynamic type
};

inline bool TypeIndex::Searchable(const Component& c) {
    // The Transform is never registered, so it is never found by type.
    return !c.destroying_ && c.owner_ && c.owner_->activeInHierarchy_ && &c != c.owner_->transform_;
}

} // namespace Engine::detail
