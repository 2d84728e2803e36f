#include "platform/physics/detail/TriggerPairs.h"

#include <algorithm>

#include "platform/core/CallbackGuard.h"
#include "platform/core/SceneObject.h"

namespace Engine::detail {

void TriggerPairs::DropIneligible() {
    if (!pairs_.empty()) std::erase_if(pairs_, [](const Pair& p) { return !Eligible(p.first) || !Eligible(p.second); });
}

void TriggerPairs::DropLeft() {
    if (leftColliders_.empty()) return;
    std::sort(leftColliders_.begin(), leftColliders_.end());
    auto left = [this](uint64_t id) { return std::binary_search(leftColliders_.begin(), leftColliders_.end(), id); };
    std::erase_if(pairs_, [&](const Pair& p) { return left(p.a) || left(p.b); });
    leftColliders_.clear();
}

std::vector<TriggerPairs::Event> TriggerPairs::Merge(std::vector<Pair>& now) {
    std::vector<Event> events;
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < now.size()) {
        if (j == now.size() || (i < pairs_.size() && pairs_[i] < now[j])) {
            events.push_back({Kind::End, pairs_[i].first, pairs_[i].second});
            ++i;
        } else if (i == pairs_.size() || now[j] < pairs_[i]) {
            events.push_back({Kind::Begin, now[j].first, now[j].second});
            ++j;
        } else {
            events.push_back({Kind::Stay, now[j].first, now[j].second});
            ++i;
            ++j;
        }
    }
    pairs_ = std::move(now);
    return events;
}

void TriggerPairs::Deliver(const Event& ev) {
    static constexpr const char* Names[] = {"OnTriggerBegin", "OnTriggerStay", "OnTriggerEnd"};
    const char* name = Names[int(ev.kind)];
    for (int side = 0; side < 2; ++side) {
        const Ref<Collider>& self = side == 0 ? ev.first : ev.second;
        const Ref<Collider>& other = side == 0 ? ev.second : ev.first;
        if (!Eligible(self) || !Eligible(other)) return;
        std::vector<Ref<Component>> listeners;
        for (auto& c : self->sceneObject().components())
            listeners.emplace_back(c.get());
        for (auto& listener : listeners) {
            if (!Eligible(self) || !Eligible(other)) return;
            Component* c = listener.Get();
            if (!c) continue;
            CallbackGuard::Run(c, name, [&] {
                switch (ev.kind) {
                case Kind::Begin:
                    c->OnTriggerBegin(other);
                    break;
                case Kind::Stay:
                    c->OnTriggerStay(other);
                    break;
                case Kind::End:
                    c->OnTriggerEnd(other);
                    break;
                }
            });
        }
    }
}

void TriggerPairs::Dispatch(std::vector<Pair>& now) {
    DropLeft();
    if (now.empty() && pairs_.empty()) return;
    const std::vector<Event> events = Merge(now);
    for (const Event& ev : events)
        Deliver(ev);
}

} // namespace Engine::detail
