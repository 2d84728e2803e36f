#include "game/assembly/SnapPop.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

void SnapPop::Reflect(Fields& f) {
    f("duration", duration);
    f("amount", amount);
    f("elapsed", elapsed);
}

void SnapPop::OnFirstFrame() { rest_ = transform().localScale(); }

void SnapPop::OnFrame() {
    elapsed += Time::deltaTime();
    const float t = std::clamp(elapsed / std::max(duration, 1e-3f), 0.0f, 1.0f);
    if (t >= 1) {
        transform().SetLocalScale(rest_);
        world().Destroy(*this);
        return;
    }
    // Up fast, down gently: half a sine wave skewed towards its start.
    const float swell = std::sin(std::numbers::pi_v<float> * std::sqrt(t));
    transform().SetLocalScale(rest_ * (1 + amount * swell));
}
