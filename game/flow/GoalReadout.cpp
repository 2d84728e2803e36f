#include "game/flow/GoalReadout.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelGoal.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void GoalReadout::Reflect(Fields& f) {
    f("startPanel", startPanel);
    f("plate", plate);
    f("text", text);
    f("swatchPlate", swatchPlate);
    f("swatch", swatch);
    f("linger", linger);
    f("swatchInset", swatchInset);
    f("sinceStart", sinceStart);
}

Ref<LevelGoal> GoalReadout::CurrentGoal() {
    // Found, not Instance(): a HUD without a controller must not make one.
    Ref<GameManager> gm = FindFirst<GameManager>();
    Ref<Level> level = gm ? gm->currentLevel : Ref<Level>();
    return level ? level->GetComponent<LevelGoal>() : Ref<LevelGoal>();
}

void GoalReadout::OnFrame() {
    const bool starting = startPanel && startPanel->activeSelf();
    if (starting)
        sinceStart = 0;
    else
        sinceStart += Time::unscaledDeltaTime();
    Ref<LevelGoal> goal = CurrentGoal();
    const bool shown = goal && !goal->goal.empty() && (starting || sinceStart < linger);
    if (plate->activeSelf() != shown) plate->SetActive(shown);
    if (!shown) return;
    text->text = goal->goal;
    const bool colour = ShowsSwatch(goal->swatch);
    if (swatchPlate->activeSelf() != colour) swatchPlate->SetActive(colour);
    if (colour) swatch->color = Color(goal->swatch.r, goal->swatch.g, goal->swatch.b, 1);
    if (Ref<RectTransform> r = text->GetComponent<RectTransform>()) {
        if (!hasRest_) {
            textRest_ = r->anchoredPosition;
            textSize_ = r->sizeDelta;
            hasRest_ = true;
        }
        const float inset = colour ? swatchInset : 0;
        r->anchoredPosition = {textRest_.x + inset / 2, textRest_.y};
        r->sizeDelta = {textSize_.x - inset, textSize_.y};
    }
}
