#include "game/line/WoodManager.h"

#include <algorithm>

#include "corekit/input/InputPanel.h"
#include "game/flow/GameManager.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

void WoodManager::Reflect(Fields& f) {
    f("timbers", timbers);
    f("dragSensitivity", dragSensitivity);
    f("clamp", clamp);
    f("firstSpeed", firstSpeed);
    f("woodDistance", woodDistance);
    f("slowMotion", slowMotion);
    f("speed", speed);
    f("temp", temp_);
    f.Operation("StartGame", [this] { StartGame(); });
    f.Operation("AddList", [this] { AddList(); });
}

// With dragSensitivity 0.5 and four pieces the weights are 0.5, 0.375, 0.25 and 0.125, so the tail
// lags behind the head. The clamp stops a holder from overshooting the conveyor's X. The count
// must not be 0, as it is the divisor.
float WoodManager::FollowWeight(float dragSensitivity, size_t index, size_t count) {
    float w = dragSensitivity * static_cast<float>(count - index) / static_cast<float>(count);
    return std::clamp(w, 0.0f, 1.0f);
}

void WoodManager::StartGame() {
    transform().SetPosition({0, 0, 0});
    timbers.clear();
    Camera::Main()->transform().SetParent(&transform(), true);
    AddList();
    firstSpeed = speed.y;
    CoreKit::InputPanel::Instance().onDragDelta.AddListener(*this, &WoodManager::Drag);
    StopRoutine("MoveRoutine");
    StartRoutine("MoveRoutine", MoveRoutine());
}

Routine WoodManager::MoveRoutine() {
    for (;;) {
        Vector3 c = transform().position();
        c.z += speed.y / 100.0f;
        transform().SetPosition(c);
        for (size_t b = 0; b < timbers.size(); ++b) {
            const size_t n = timbers.size();
            // A piece without a holder ends the motion with a missing reference, not a crash.
            Transform& h = *Ref<Transform>(timbers[b]->transform().parent());
            Vector3 p = h.position();
            float x = p.x + (c.x - p.x) * FollowWeight(dragSensitivity, b, n);
            // Z closes a tenth of the gap per step whatever the drag weight: 2 units from a still
            // slot, a holder moves 0.2, then 0.18.
            float z = p.z + (c.z + woodDistance * static_cast<float>(b) - p.z) * 0.1f;
            h.SetPosition({x, p.y, z});
        }
        co_await NextFixedStep{};
    }
}

void WoodManager::Drag(Vector2 delta) {
    // One held piece blocks sideways drag for the whole column; empty references are passed over
    // before dontMove is read.
    bool held = std::any_of(timbers.begin(), timbers.end(), [](const Ref<Wood>& w) { return w && w->dontMove; });
    float dx = held ? 0.0f : delta.x;
    Vector3 p = transform().position();
    float x = std::clamp(p.x + dx * speed.x / 100.0f, -clamp, clamp);
    transform().SetPosition({x, p.y, p.z});
}

Routine WoodManager::TimerRoutine() {
    co_await WaitForSeconds{0.3f};
    temp_ = 0;
}

void WoodManager::AddList() {
    StartRoutine("timerRoutine", TimerRoutine());
    auto& woods = GameManager::Instance().woods;
    Tweens& tweens = Tweens::Of(world());
    for (size_t a = 0; a < woods.size(); ++a) {
        Ref<Wood> w = woods[a];
        bool inColumn = std::find(timbers.begin(), timbers.end(), w) != timbers.end();
        if (inColumn || w->dontMove) {
            if (temp_ == 0) temp_ = static_cast<int32_t>(a);
            continue;
        }
        Vector3 size = w->GetComponent<MeshFilter>()->mesh->bounds().size();
        if (size.x > 0.1f && size.z > 0.1f) {
            tweens.Kill(w->transform());
            // temp counts registry places; past the column's end the piece joins at the end.
            size_t at = std::min(static_cast<size_t>(temp_), timbers.size());
            timbers.insert(timbers.begin() + static_cast<std::ptrdiff_t>(at), w);
            continue;
        }
        // Too thin to keep: thrown off the line and no longer a workpiece.
        temp_ = 0;
        woods.erase(woods.begin() + static_cast<std::ptrdiff_t>(a));
        tweens.Kill(w->transform());
        tweens.LocalMove(w->transform(), w->transform().localPosition() + Vector3(-0.5f, 0.5f, 5.0f), 1.0f);
        world().Destroy(*w, 2.0f);
    }
}

void WoodManager::ChangeListElement(Ref<Wood> deleteWood, Ref<Wood> enter) {
    for (size_t i = 0; i < timbers.size(); ++i) {
        if (timbers[i] != deleteWood) continue;
        // Looked up first, so a newcomer without a holder leaves the column as it was.
        Transform& holder = *Ref<Transform>(enter->transform().parent());
        timbers.erase(timbers.begin() + static_cast<std::ptrdiff_t>(i));
        timbers.insert(timbers.begin() + static_cast<std::ptrdiff_t>(i), enter);
        Vector3 p = holder.position();
        holder.SetPosition({p.x, 0, p.z});
        auto& woods = GameManager::Instance().woods;
        woods.erase(std::remove(woods.begin(), woods.end(), deleteWood), woods.end());
        world().Destroy(*deleteWood);
    }
}
