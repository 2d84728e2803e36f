#include "corekit/extensions/CanvasReferenceScaler.h"

#include "corekit/extensions/CustomHeaderAttribute.h"

#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"

using namespace Engine;

namespace CoreKit {

void CanvasReferenceScaler::Reflect(Fields& f) {
    f("mainReferenceResolution", mainReferenceResolution_, CustomHeaderAttribute("Canvas Reference Setup", true));
    f("matchWidthOrHeight", matchWidthOrHeight_);
    f("uiScaleMode", uiScaleMode_);
}

void CanvasReferenceScaler::OnCreate() {
    canvasScaler_ = GetComponent<CanvasScaler>();
    AdjustReferenceResolution();
}

Vector2 CanvasReferenceScaler::ReferenceFor(Vector2 mainReference, float screenWidth, float screenHeight) {
    // No screen yet (a world without input): the authored reference, not a ratio of zeros.
    if (screenHeight <= 0) return mainReference;
    // Only the width follows the screen. For 1536 by 2048 on a 1080 by 1920 screen the aspect is
    // 0.5625, giving about 1871 by 2048.
    return {mainReference.x * (screenWidth / screenHeight) / AuthoredAspect, mainReference.y};
}

void CanvasReferenceScaler::AdjustReferenceResolution() {
    CanvasScaler* scaler = canvasScaler_.Get();
    if (!scaler) return;
    scaler->uiScaleMode = uiScaleMode_;
    scaler->matchWidthOrHeight = matchWidthOrHeight_;
    scaler->referenceResolution = ReferenceFor(mainReferenceResolution_, static_cast<float>(Input::screenWidth()),
                                               static_cast<float>(Input::screenHeight()));
}

} // namespace CoreKit
