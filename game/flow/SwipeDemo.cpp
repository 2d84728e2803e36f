#include "game/flow/SwipeDemo.h"

#include <cmath>
#include <numbers>

#include "game/flow/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void SwipeDemo::Reflect(Fields& f) {
    f("root", root);
    f("hand", hand);
    f("from", from);
    f("to", to);
    f("period", period);
    f("belowLevel", belowLevel);
    f("elapsed", elapsed);
}

Vector2 SwipeDemo::At(Vector2 from, Vector2 to, float period, float elapsed) {
    if (period <= 0) return from;
    const float u = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * elapsed / period);
    return from + (to - from) * u;
}

void SwipeDemo::OnActivate() {
    elapsed = 0;
    Show();
}

void SwipeDemo::OnFrame() {
    elapsed += Time::unscaledDeltaTime();
    Show();
}

void SwipeDemo::Show() {
    Ref<GameManager> gm = world().FindFirst<GameManager>();
    const bool shown = gm && gm->levelCount < belowLevel;
    if (root->activeSelf() != shown) root->SetActive(shown);
    if (!shown) return;
    if (Ref<RectTransform> r = hand->GetComponent<RectTransform>()) r->anchoredPosition = At(from, to, period, elapsed);
}
