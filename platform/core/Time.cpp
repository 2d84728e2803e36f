/*
 * Answers time queries from the clock of the current World, looked up again on each call, so a
 * change of World takes effect at once. Without a World, getters read a default clock and setters
 * do nothing. Values are kept as double and narrowed to float on the way out, except through
 * PreciseTime.
 */
#include "platform/core/Time.h"

#include "platform/core/World.h"

namespace Engine {
namespace {
const Clock& C() {
    // Callers without a World see time 0, scale 1 and a fixed step of 0.02.
    static const Clock none;
    World* w = World::CurrentOrNull();
    return w ? w->clock() : none;
}
Clock* M() {
    World* w = World::CurrentOrNull();
    return w ? &w->clock() : nullptr;
}
} // namespace

// With time 1.03 and fixedTime 1.02, code inside a fixed step reads 1.02 and other code 1.03.
double Time::PreciseTime() { return C().inFixedStep ? C().fixedTime : C().time; }
float Time::time() { return static_cast<float>(PreciseTime()); }
float Time::deltaTime() { return static_cast<float>(C().inFixedStep ? C().fixedDeltaTime : C().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(C().unscaledDeltaTime); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::fixedDeltaTime() { return static_cast<float>(C().fixedDeltaTime); }
float Time::maximumDeltaTime() { return static_cast<float>(C().maximumDeltaTime); }
float Time::timeScale() { return static_cast<float>(C().timeScale); }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realtimeSinceStartup); }
uint64_t Time::frameCount() { return C().frameCount; }
int32_t Time::targetFrameRate() { return C().targetFrameRate; }

void Time::SetTimeScale(float scale) {
    // Negative scales become 0, so game time can stop but not be asked to run backwards.
    if (auto* c = M()) c->timeScale = scale < 0 ? 0 : scale;
}
void Time::SetFixedDeltaTime(float step) {
    // Zero and negative steps are ignored, which leaves the previous step in force.
    if (auto* c = M(); c && step > 0) c->fixedDeltaTime = step;
}
void Time::SetMaximumDeltaTime(float step) {
    if (auto* c = M(); c && step > 0) c->maximumDeltaTime = step;
}
void Time::SetTargetFrameRate(int32_t fps) {
    if (auto* c = M()) c->targetFrameRate = fps;
}

} // namespace Engine
