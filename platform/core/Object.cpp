#include "platform/core/Object.h"

#include <atomic>

namespace Engine {
namespace {
std::atomic<uint64_t> nextId{1};
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name) : id_(nextId.fetch_add(1)), name_(std::move(name)), life_(new detail::Life{this, 1}) {}

Object::~Object() {
    life_->target = nullptr;
    detail::Release(life_);
}

} // namespace Engine
