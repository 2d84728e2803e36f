#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/CanvasScaler.h"

namespace Engine {

void Canvas::Reflect(Fields& f) {
    f("sortOrder", sortOrder);
    f("fitSafeArea", fitSafeArea);
}

float Canvas::scaleFactor() const {
    auto scaler = GetComponent<CanvasScaler>();
    // A disabled scaler counts as none.
    if (!scaler || !scaler->enabled()) return 1.0f;
    return scaler->ComputeScale(ScreenSize());
}

ScreenRect Canvas::rect() const {
    if (fitSafeArea) return SafeArea();
    Vector2 s = ScreenSize();
    return {0, 0, s.x, s.y};
}

ScreenRect Canvas::SafeArea() {
    const Vector2 s = ScreenSize();
    const World* world = World::CurrentOrNull();
    if (!world || !world->Get<Input>()) return {0, 0, s.x, s.y};
    const Vector2 lo = glm::min(Input::safeInsetLowerLeft(), s - 1.0f);
    const Vector2 hi = glm::max(s - Input::safeInsetUpperRight(), lo + 1.0f);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vector2 Canvas::ScreenSize() {
    const World* world = World::CurrentOrNull();
    if (world && world->Get<Input>()) {
        return {static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight())};
    }
    return {540, 960};
}

namespace {
void Collect(SceneObject& object, const Canvas* self, std::vector<SceneObject*>& out) {
    if (!object.activeInHierarchy() || object.IsDestroyed()) return;
    if (auto nested = object.GetComponent<Canvas>(); nested && nested.Get() != self && nested->enabled()) return;
    out.push_back(&object);
    for (Transform* child : object.transform().children())
        Collect(child->sceneObject(), self, out);
}
} // namespace

std::vector<SceneObject*> Canvas::Elements() const {
    std::vector<SceneObject*> out;
    Collect(sceneObject(), this, out);
    return out;
}

std::vector<Canvas*> Canvas::InDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    for (auto& c : world.FindAll<Canvas>()) {
        if (c->IsActiveAndEnabled()) out.push_back(c.Get());
    }
    // Stability keeps canvases with equal sortOrder in the order FindAll gave them.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

} // namespace Engine
