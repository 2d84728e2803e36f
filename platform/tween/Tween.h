// A handle to one running tween of a Tweens facility: set its ease and its
// completion action, ask whether it still runs, kill it. Safe to keep after the
// tween ends. Depends on Ease; its source forwards to Tweens.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/tween/Ease.h"

namespace Engine {

class Tweens;

class Tween {
public:
    Tween() = default;

    Tween& SetEase(Ease ease);
    // Runs once when the tween reaches its end (or is killed with completion).
    Tween& OnComplete(std::function<void()> action);

    // Still running on a live target.
    bool IsActive() const;
    void Kill(bool complete = false);

    uint64_t id() const { return id_; }

private:
    friend class Tweens;
    Tween(Tweens* owner, uint64_t id) : owner_(owner), id_(id) {}

    Tweens* owner_ = nullptr;
    uint64_t id_ = 0;
};

} // namespace Engine
