#include "platform/core/detail/TypeIndex.h"

#include <algorithm>
#include <atomic>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Engine::detail {

size_t TypeIndex::NextSearchSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

const TypeIndex::TypeList& TypeIndex::Matching(size_t slot, bool (*is)(const Component*),
                                               const std::vector<Component*>& components) const {
    if (slot >= typeLists_.size()) typeLists_.resize(slot + 1);
    std::unique_ptr<TypeList>& list = typeLists_[slot];
    if (!list) {
        // The one full scan a type gets; afterwards the list follows every change.
        list = std::make_unique<TypeList>();
        list->is = is;
        for (Component* c : components) {
            if (c && Searchable(*c) && is(c)) list->members.push_back({c, c->worldIndex_});
        }
        listsOfType_.clear(); // each dynamic type is tested again, against the new list too
    } else if (Untidy(*list)) {
        // Many components left without an end of frame in between (toggled in a loop).
        Tidy(*list, false);
    }
    return *list;
}

const std::vector<TypeIndex::TypeList*>& TypeIndex::ListsFor(const Component& c) const {
    const std::type_info& type = typeid(c);
    auto it = listsOfType_.find(&type);
    if (it != listsOfType_.end()) return it->second;
    std::vector<TypeList*> lists;
    for (auto& list : typeLists_) {
        if (list && list->is(&c)) lists.push_back(list.get());
    }
    return listsOfType_.emplace(&type, std::move(lists)).first->second;
}

std::vector<TypeIndex::Member>::iterator TypeIndex::Position(std::vector<Member>& members, size_t order) {
    // Holes keep their order, so the binary search passes over them.
    return std::lower_bound(members.begin(), members.end(), order,
                            [](const Member& m, size_t o) { return m.order < o; });
}

void TypeIndex::Listed(Component& c) {
    const size_t order = c.worldIndex_;
    for (TypeList* list : ListsFor(c)) {
        auto& members = list->members;
        if (members.empty() || members.back().order < order) {
            members.push_back({&c, order}); // the usual case: the newest component
            continue;
        }
        auto at = Position(members, order);
        if (at != members.end() && at->order == order) {
            // Its own hole: it left and came back since the last tidy-up.
            if (!at->component) --list->holes;
            at->component = &c;
        } else {
            members.insert(at, {&c, order});
        }
    }
}

void TypeIndex::Unlisted(Component& c) {
    for (TypeList* list : ListsFor(c)) {
        auto at = Position(list->members, c.worldIndex_);
        if (at != list->members.end() && at->component == &c) {
            at->component = nullptr;
            ++list->holes;
        }
    }
}

void TypeIndex::Tidy(bool renumbered) {
    for (auto& list : typeLists_) {
        if (renumbered) {
            if (list) Tidy(*list, true);
        } else if (list && Untidy(*list)) {
            Tidy(*list, false);
        }
    }
}

void TypeIndex::Tidy(TypeList& list, bool renumbered) {
    if (list.holes == 0 && !renumbered) return;
    size_t w = 0;
    for (Member& m : list.members) {
        if (!m.component) continue;
        list.members[w++] = {m.component, m.component->worldIndex_};
    }
    list.members.resize(w);
    list.holes = 0;
}

} // namespace Engine::detail
