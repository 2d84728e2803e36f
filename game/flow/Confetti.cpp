#include "game/flow/Confetti.h"

#include <algorithm>
#include <cmath>

#include "game/flow/GameManager.h"
#include "game/flow/GoalReadout.h"
#include "game/flow/LevelGoal.h"
#include "game/line/Wood.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void Confetti::Reflect(Fields& f) {
    f("count", count);
    f("pieceSize", pieceSize);
    f("speed", speed);
    f("gravity", gravity);
    f("drag", drag);
    f("lifetime", lifetime);
    f("seed", seed);
    f("colors", colors);
    f("minColors", minColors);
    f("elapsed", elapsed);
}

std::vector<Color> Confetti::LevelColours(const std::vector<Color>& fallback, int32_t minimum) {
    std::vector<Color> out;
    auto add = [&](Color c) {
        c.a = 1;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    if (Ref<LevelGoal> goal = GoalReadout::CurrentGoal(); goal && GoalReadout::ShowsSwatch(goal->swatch))
        add(goal->swatch);
    if (Ref<GameManager> gm = FindFirst<GameManager>()) {
        for (auto& wood : gm->woods) {
            if (wood && wood->painting) add(wood->correctColor);
        }
    }
    for (const Color& c : fallback) {
        if (static_cast<int32_t>(out.size()) >= minimum) break;
        add(c);
    }
    return out;
}

float Confetti::Random01() {
    rng_ = rng_ * 1664525u + 1013904223u;
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void Confetti::OnActivate() {
    Ref<RectTransform> area = sceneObject().GetComponent<RectTransform>();
    Canvas* canvas = area ? area->canvas() : nullptr;
    if (!area || !canvas) return;
    const float scale = std::max(canvas->scaleFactor(), 1e-3f);
    const Vector2 size = area->screenRect().size() / scale;
    const std::vector<Color> palette = LevelColours(colors, minColors);
    // A pattern of its own per level, the same on every replay of it.
    Ref<GameManager> gm = world().FindFirst<GameManager>();
    rng_ = static_cast<uint32_t>(seed) + 7919u * static_cast<uint32_t>(gm ? gm->levelCount : 0);
    elapsed = 0;
    pieces_.assign(static_cast<size_t>(std::max(count, 0)), {});
    while (objects_.size() < pieces_.size()) {
        SceneObject& o = world().CreateObject("Confetti Piece");
        o.transform().SetParent(&transform(), false);
        o.AddComponent<RectTransform>();
        o.AddComponent<Image>().raycastTarget = false;
        objects_.emplace_back(o);
    }
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Piece& p = pieces_[i];
        // Alternate cannons; each aims up and inwards, between 52 and 84 degrees above the floor.
        const bool left = i % 2 == 0;
        const float angle = (52 + 32 * Random01()) * Math::Deg2Rad;
        const float v = speed.x + (speed.y - speed.x) * Random01();
        p.position = {left ? 0 : size.x, size.y * 0.18f};
        p.velocity = {(left ? 1 : -1) * std::cos(angle) * v, std::sin(angle) * v};
        p.phase = 6.2832f * Random01();
        p.spin = 6 + 10 * Random01();
        objects_[i]->SetActive(true);
        Ref<Image> image = objects_[i]->GetComponent<Image>();
        // Every colour from both cannons.
        image->color = palette.empty() ? Color::White() : palette[(i / 2) % palette.size()];
        image->cornerRadius = 3;
    }
    for (size_t i = pieces_.size(); i < objects_.size(); ++i)
        objects_[i]->SetActive(false);
    Place();
}

void Confetti::OnFrame() {
    if (elapsed >= lifetime) return;
    const float dt = Time::unscaledDeltaTime();
    elapsed += dt;
    const float keep = std::exp(-drag * dt);
    for (Piece& p : pieces_) {
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.phase += p.spin * dt;
    }
    if (elapsed >= lifetime) {
        for (auto& o : objects_)
            o->SetActive(false);
        return;
    }
    Place();
}

void Confetti::Place() {
    for (size_t i = 0; i < pieces_.size(); ++i) {
        Ref<RectTransform> r = objects_[i]->GetComponent<RectTransform>();
        const Piece& p = pieces_[i];
        // A flat strip turning over: its width shrinks to an edge and back.
        const Vector2 box(pieceSize.x * (0.15f + 0.85f * std::abs(std::cos(p.phase))), pieceSize.y);
        r->SetAnchoredBox({0, 0}, p.position, box);
    }
}
