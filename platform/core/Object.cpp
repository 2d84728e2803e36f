/*
 * Keeps an object's liveness record: removal clears its target, which empties every Ref at once,
 * and destruction drops the object's own count, so the last holder frees the record.
 */
#include "platform/core/Object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : id_(nextId.fetch_add(1)), name_(std::move(name)), life_(new detail::Life{this, 1}) {}

Object::~Object() {
    MarkDestroyed();
    detail::Release(life_);
}

void Object::MarkDestroyed() {
    life_->target = nullptr;
    if (!clearOnDestroy_) return;
    for (auto& [slot, value] : *clearOnDestroy_) {
        if (*slot == value) *slot = nullptr;
    }
    // The destructor marks again after an earlier removal; with the list dropped here, that second
    // pass finds nothing to clear.
    clearOnDestroy_.reset();
}

void Object::ClearOnDestroy(void** slot, void* value) {
    if (IsDestroyed()) {
        if (*slot == value) *slot = nullptr;
        return;
    }
    if (!clearOnDestroy_) clearOnDestroy_ = std::make_unique<std::vector<std::pair<void**, void*>>>();
    clearOnDestroy_->emplace_back(slot, value);
}

} // namespace Engine
