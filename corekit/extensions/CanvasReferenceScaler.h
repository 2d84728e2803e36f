// Fits a canvas's scaler to the screen's shape once, when created: the reference width is stretched by
// the screen's aspect against the tall phone the layout was authored for. Depends on platform/ui
// (CanvasScaler) and platform/input (the screen size).
#pragma once

#include "platform/core/Component.h"
#include "platform/ui/CanvasScaler.h"

namespace CoreKit {

class CanvasReferenceScaler : public Engine::Component {
public:
    // Width over height of the screen that mainReferenceResolution was authored for.
    static constexpr float AuthoredAspect = 0.4618f;

    void Reflect(Engine::Fields& f) override;
    void OnCreate() override;

    // The reference resolution written for a screen of that size in pixels; a screen without height
    // keeps mainReference.
    static Engine::Vector2 ReferenceFor(Engine::Vector2 mainReference, float screenWidth, float screenHeight);

private:
    // A later change of the screen size is not followed.
    void AdjustReferenceResolution();

    Engine::Ref<Engine::CanvasScaler> canvasScaler_;
    Engine::Vector2 mainReferenceResolution_{1536, 2048};
    float matchWidthOrHeight_ = 0;
    Engine::CanvasScaler::ScaleMode uiScaleMode_ = Engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
};

} // namespace CoreKit
