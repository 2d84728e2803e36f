#include "platform/core/detail/SystemSlots.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace Engine::detail {

size_t SystemSlots::NextSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

const SystemSlots::Entry* SystemSlots::Find(const System& system) const {
    for (const auto& e : systems_) {
        if (e.system == &system) return &e;
    }
    return nullptr;
}

void SystemSlots::Fill(size_t slot, void* service, const char* typeName) {
    if (slot >= slots_.size()) slots_.resize(slot + 1, nullptr);
    if (slots_[slot] && slots_[slot] != service) {
        throw std::logic_error(std::string("this World already has a ") + typeName);
    }
    slots_[slot] = service;
}

void SystemSlots::Clear(size_t slot, void* service) {
    if (slot < slots_.size() && slots_[slot] == service) slots_[slot] = nullptr;
}

void SystemSlots::Remove(System& system) {
    if (const Entry* e = Find(system)) Clear(e->slot, e->service);
    std::erase_if(systems_, [&](const Entry& e) { return e.system == &system; });
}

void SystemSlots::RunStage(FrameStage stage) {
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Run(stage);
}

void SystemSlots::NotifyRemoved(Object& object) {
    for (const Entry& e : std::vector<Entry>(systems_))
        e.system->ObjectRemoved(object);
}

void SystemSlots::ClearAll() {
    systems_.clear();
    slots_.clear();
    owned_.clear();
}

} // namespace Engine::detail
