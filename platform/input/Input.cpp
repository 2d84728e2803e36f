#include "platform/input/Input.h"

#include <algorithm>

namespace Engine {

Input::Input(World& world) : world_(world) { world_.AddSystem(*this); }

Input::~Input() { world_.RemoveSystem(*this); }

namespace {
const Input* Installed() {
    World* w = World::CurrentOrNull();
    return w ? w->Get<Input>() : nullptr;
}
} // namespace

Vector2 Input::pointerPosition() { return Installed() ? Installed()->position_ : Vector2(0); }
bool Input::GetPointerDown() { return Installed() && Installed()->down_; }
bool Input::GetPointer() { return Installed() && Installed()->held_; }
bool Input::GetPointerUp() { return Installed() && Installed()->up_; }
int32_t Input::screenWidth() { return Installed() ? Installed()->width_ : 0; }
int32_t Input::screenHeight() { return Installed() ? Installed()->height_ : 0; }
Vector2 Input::safeInsetLowerLeft() { return Installed() ? Installed()->insetLowerLeft_ : Vector2(0); }
Vector2 Input::safeInsetUpperRight() { return Installed() ? Installed()->insetUpperRight_ : Vector2(0); }

void Input::SetSafeInsets(Vector2 lowerLeft, Vector2 upperRight) {
    insetLowerLeft_ = glm::max(lowerLeft, Vector2(0));
    insetUpperRight_ = glm::max(upperRight, Vector2(0));
}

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
    for (auto& l : listeners_)
        l(frame, frameEvents_);
}

} // namespace Engine
