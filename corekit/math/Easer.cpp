#include "corekit/math/Easer.h"

#include <algorithm>
#include <cmath>

namespace CoreKit {

void Easer::SetDuration(float value) {
    duration_ = value;
    speed_ = 1 / value;
}

void Easer::Init() {
    isInitialized_ = true;
    speed_ = 1 / duration_;
}

void Easer::Reset() {
    interpolatedValue_ = 0;
    time_ = 0;
}

bool Easer::Update(float deltaTime) {
    if (!isInitialized_) Init();
    float step = speed_ * deltaTime;
    // A zero duration (infinite speed) times no elapsed time is no step, not a progress of NaN for good.
    if (std::isnan(step)) step = 0;
    time_ = std::clamp(time_ + step, 0.0f, 1.0f);
    interpolatedValue_ = Easing::Interpolate(time_, easeType_);
    return time_ < 1;
}

void Easer::Reflect(Engine::Fields& f) {
    f("time", time_);
    f("duration", duration_);
    f("easeType", easeType_);
}

} // namespace CoreKit
