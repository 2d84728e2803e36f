#include "game/flow/PanelIntro.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void PanelIntro::Reflect(Fields& f) {
    f("offset", offset);
    f("duration", duration);
    f("elapsed", elapsed);
}

void PanelIntro::OnActivate() {
    Ref<RectTransform> rect = sceneObject().GetComponent<RectTransform>();
    if (!rect) return;
    // Read once only: a later activation may find the element in mid-glide, and taking that as its
    // rest would shift it for good.
    if (!hasRest_) {
        rest_ = rect->anchoredPosition;
        hasRest_ = true;
    }
    elapsed = 0;
    Place(0);
}

void PanelIntro::OnFrame() {
    if (!hasRest_ || elapsed >= duration) return;
    elapsed += Time::unscaledDeltaTime();
    Place(std::clamp(elapsed / std::max(duration, 1e-3f), 0.0f, 1.0f));
}

void PanelIntro::Place(float t) {
    Ref<RectTransform> rect = sceneObject().GetComponent<RectTransform>();
    if (!rect) return;
    // Back-out easing: past the place by a few percent, then settled.
    constexpr float C1 = 1.70158f, C3 = C1 + 1;
    const float u = t - 1;
    const float eased = 1 + C3 * u * u * u + C1 * u * u;
    rect->anchoredPosition = rest_ + offset * (1 - eased);
}
