#include "game/flow/ScoreCountUp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "game/flow/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void ScoreCountUp::Reflect(Fields& f) {
    f("label", label);
    f("stars", stars);
    f("thresholds", thresholds);
    f("litColor", litColor);
    f("unlitColor", unlitColor);
    f("duration", duration);
    f("swell", swell);
    f("elapsed", elapsed);
    f("shown", shown);
}

int32_t ScoreCountUp::Stars(int32_t score, const std::vector<int32_t>& thresholds) {
    return static_cast<int32_t>(
        std::count_if(thresholds.begin(), thresholds.end(), [&](int32_t t) { return score >= t; }));
}

int32_t ScoreCountUp::Count(int32_t score, float elapsed, float duration) {
    if (duration <= 0 || elapsed >= duration) return score;
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    const float eased = 1 - (1 - t) * (1 - t) * (1 - t);
    return static_cast<int32_t>(std::floor(static_cast<float>(score) * eased));
}

void ScoreCountUp::OnActivate() {
    if (sizes_.size() != stars.size()) {
        sizes_.clear();
        for (auto& star : stars) {
            Ref<RectTransform> r = star ? star->GetComponent<RectTransform>() : Ref<RectTransform>();
            sizes_.push_back(r ? r->sizeDelta : Vector2(0, 0));
        }
    }
    litAt_.assign(stars.size(), -1);
    elapsed = 0;
    Show();
}

void ScoreCountUp::OnFrame() {
    elapsed += Time::unscaledDeltaTime();
    Show();
}

void ScoreCountUp::Show() {
    // Read every frame: the table writes the score just after it shows this panel.
    Ref<GameManager> gm = world().FindFirst<GameManager>();
    const int32_t score = gm ? gm->totalPoint : 0;
    shown = Count(score, elapsed, duration);
    if (label) {
        // Appended rather than "%" + ...: the Release compiler warns falsely on that form.
        std::string text = "%";
        text += std::to_string(shown);
        label->text = std::move(text);
    }
    const int32_t lit = Stars(shown, thresholds);
    for (size_t i = 0; i < stars.size(); ++i) {
        if (!stars[i]) continue;
        const bool on = static_cast<int32_t>(i) < lit;
        if (on && litAt_[i] < 0) litAt_[i] = elapsed;
        stars[i]->color = on ? litColor : unlitColor;
        Ref<RectTransform> r = stars[i]->GetComponent<RectTransform>();
        if (!r) continue;
        // Half a sine wave over a quarter second: the star jumps as it lights, then rests at its size.
        const float u = on ? std::clamp((elapsed - litAt_[i]) / 0.25f, 0.0f, 1.0f) : 1.0f;
        r->sizeDelta = u >= 1 ? sizes_[i] : sizes_[i] * (1 + swell * std::sin(std::numbers::pi_v<float> * u));
    }
}
