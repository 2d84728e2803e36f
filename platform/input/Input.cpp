#include "platform/input/Input.h"

#include <algorithm>

namespace Engine {
namespace {
std::vector<std::pair<World*, Input*>>& Installed() {
    static std::vector<std::pair<World*, Input*>> list;
    return list;
}
} // namespace

Input::Input(World& world) : world_(world) {
    world_.AddSystem(*this);
    Installed().emplace_back(&world, this);
}

Input::~Input() {
    world_.RemoveSystem(*this);
    auto& l = Installed();
    l.erase(std::remove_if(l.begin(), l.end(), [&](auto& p) { return p.second == this; }), l.end());
}

Input* Input::Current() {
    World* w = World::CurrentOrNull();
    for (auto it = Installed().rbegin(); it != Installed().rend(); ++it) {
        if (it->first == w) return it->second;
    }
    return nullptr;
}

Vector2 Input::pointerPosition() { return Current() ? Current()->position_ : Vector2(0); }
bool Input::GetPointerDown() { return Current() && Current()->down_; }
bool Input::GetPointer() { return Current() && Current()->held_; }
bool Input::GetPointerUp() { return Current() && Current()->up_; }
int32_t Input::screenWidth() { return Current() ? Current()->width_ : 0; }
int32_t Input::screenHeight() { return Current() ? Current()->height_ : 0; }

void Input::SetScreenSize(int32_t width, int32_t height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

void Input::AddListener(std::function<void(uint64_t, const std::vector<PointerEvent>&)> listener) {
    listeners_.push_back(std::move(listener));
}

void Input::Run(FrameStage stage) {
    if (stage != FrameStage::Input) return;
    uint64_t frame = world_.clock().frameCount;
    frameEvents_ = std::move(queued_);
    queued_.clear();
    if (source_) {
        auto polled = source_->Poll(frame);
        frameEvents_.insert(frameEvents_.end(), polled.begin(), polled.end());
    }
    down_ = up_ = false;
    for (const auto& e : frameEvents_) {
        position_ = e.position;
        if (e.action == PointerAction::Down && !held_) {
            down_ = true;
            held_ = true;
        } else if (e.action == PointerAction::Up && held_) {
            up_ = true;
            held_ = false;
        }
    }
    for (auto& l : listeners_) l(frame, frameEvents_);
}

} // namespace Engine
