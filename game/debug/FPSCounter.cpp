/*
 * Smooths the unscaled frame time on each frame, then derives the rate, its colour and both text
 * lines from that one smoothed value. The level name is set separately, by an operation.
 */
#include "game/debug/FPSCounter.h"

#include "corekit/extensions/CustomHeaderAttribute.h"
#include "game/debug/detail/DebugFormat.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

namespace CoreKit {

void FPSCounter::Reflect(Fields& f) {
    f("deltaTime", deltaTime);
    f("fpsText", fpsText, CustomHeaderAttribute("UI Elements", true));
    f("levelNameText", levelNameText);
    f.Operation<std::string>("UpdateLevelText", [this](const std::string& s) { UpdateLevelText(s); });
}

void FPSCounter::OnFrame() {
    // Unscaled, so a slowed or frozen game still shows the real rate.
    deltaTime += (Time::unscaledDeltaTime() - deltaTime) * 0.1f;
    UpdateVisuals();
}

void FPSCounter::UpdateVisuals() {
    // With 20 ms held and a new frame of 40 ms, deltaTime becomes 22 ms and the rate reads 45, in
    // green. Exactly 25 is orange and exactly 35 green.
    const float rate = 1.0f / deltaTime;
    fpsText->color = rate < 25 ? RedColor : rate < 35 ? OrangeColor : GreenColor;
    fpsText->text = "MS: " + DebugFormat::OneDecimal(deltaTime * 1000.0f) + "\nFPS:  " + DebugFormat::Whole(rate);
}

void FPSCounter::UpdateLevelText(const std::string& levelName) {
    if (TextLabel* label = levelNameText.Get()) label->text = levelName;
}

} // namespace CoreKit
