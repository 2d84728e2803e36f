#include "game/flow/TableHint.h"

#include <algorithm>
#include <cmath>

#include "game/assembly/EndGame.h"
#include "game/flow/GameManager.h"
#include "game/flow/GoalReadout.h"
#include "game/flow/LevelGoal.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void TableHint::Reflect(Fields& f) {
    f("plate", plate);
    f("text", text);
    f("hand", hand);
    f("pressSprite", pressSprite);
    f("pointSprite", pointSprite);
    f("period", period);
    f("elapsed", elapsed);
}

TableHint::Pose TableHint::At(float t) {
    t -= std::floor(t);
    // Press on the piece, carry it with an ease in and out, hold on the base, lift.
    if (t < 0.15f) return {0, t >= 0.05f};
    if (t < 0.7f) {
        const float u = (t - 0.15f) / 0.55f;
        return {u * u * (3 - 2 * u), true};
    }
    return {1, t < 0.85f};
}

void TableHint::ShowHand(bool shown) {
    if (hand->activeSelf() != shown) hand->SetActive(shown);
}

void TableHint::OnFrame() {
    Ref<GameManager> gm = world().FindFirst<GameManager>();
    EndGame* end = gm ? gm->endgame.Get() : nullptr;
    Ref<LevelGoal> goal = GoalReadout::CurrentGoal();
    const bool atTable = end && !gm->woodManager && !end->list.empty();
    const bool shown = atTable && goal && !goal->tableHint.empty() && end->doneCount == 0;
    if (plate->activeSelf() != shown) plate->SetActive(shown);
    if (!shown) {
        ShowHand(false);
        elapsed = 0;
        return;
    }
    text->text = goal->tableHint;
    elapsed += Time::unscaledDeltaTime();

    // The first piece still on its slot, and the free base nearest it.
    Ref<SceneObject> piece;
    for (auto& holder : end->list) {
        if (holder && !holder->CompareTag("Old")) {
            piece = holder;
            break;
        }
    }
    Ref<SceneObject> base;
    float best = 0;
    if (piece) {
        for (auto& b : world().FindAllWithTag("Base")) {
            const float d = glm::length(b->transform().position() - piece->transform().position());
            if (!base || d < best) {
                base = b;
                best = d;
            }
        }
    }
    Ref<RectTransform> rect = hand->GetComponent<RectTransform>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    Ref<Camera> camera = Camera::Main();
    // Out of the way while the player drags: the hand would sit on the piece in the finger's place.
    if (end->offset || !piece || !base || !canvas || !camera) {
        ShowHand(false);
        return;
    }
    ShowHand(true);
    const Pose pose = At(elapsed / std::max(period, 1e-3f));
    const Vector3 a = camera->WorldToScreenPoint(piece->transform().position());
    const Vector3 b = camera->WorldToScreenPoint(base->transform().position());
    const Vector2 screen = Vector2(a.x, a.y) + (Vector2(b.x, b.y) - Vector2(a.x, a.y)) * pose.along;
    rect->SetAnchoredBox({0, 0}, screen / std::max(canvas->scaleFactor(), 1e-3f), rect->sizeDelta);
    if (Ref<Image> image = hand->GetComponent<Image>()) image->sprite = pose.pressed ? pressSprite : pointSprite;
}
