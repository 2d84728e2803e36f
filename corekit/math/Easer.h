// Drives one easing curve over time: each Update moves the progress on by the elapsed time
// over the duration and keeps the eased value. It reads no clock: the caller passes the
// time, normally Time::deltaTime() once a frame, so time scale applies; a negative time runs
// it back. Authored as a field of a component (time, duration, easeType). Depends on Easing.
#pragma once

#include "corekit/math/Easing.h"
#include "platform/reflect/Fields.h"

namespace CoreKit {

class Easer {
public:
    Easer() = default;

    // The eased value of the last update.
    float InterpolatedValue() const { return interpolatedValue_; }
    Easing::EaseType EaseType() const { return easeType_; }
    void SetEaseType(Easing::EaseType easeType) { easeType_ = easeType; }
    float Duration() const { return duration_; }
    // Also derives the speed again, which otherwise happens once, at Init or the first update.
    void SetDuration(float value);
    // Progress in 0..1.
    float Time() const { return time_; }

    // Derives the speed, 1 / duration.
    void Init();
    // Back to the start; the speed stays.
    void Reset();
    // True while the progress is below 1, false once it has reached 1.
    bool Update(float deltaTime);

    void Reflect(Engine::Fields& f);

private:
    float interpolatedValue_ = 0;
    float time_ = 0;
    float duration_ = 1;
    Easing::EaseType easeType_ = Easing::EaseType::Linear;
    float speed_ = 0;
    bool isInitialized_ = false;
};

} // namespace CoreKit
