#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <exception>
#include <string>
#include <typeinfo>

#include "platform/core/CallbackGuard.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/IBeginDragHandler.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IEndDragHandler.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerEnterHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"

namespace Engine {
namespace {

template <class Handler> bool HasHandler(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (!c->IsDestroyed() && c->IsActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
    }
    return false;
}

// The object itself or its nearest ancestor that handles the event.
template <class Handler> SceneObject* FindHandler(SceneObject* object) {
    for (SceneObject* o = object; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr) {
        if (HasHandler<Handler>(*o)) return o;
    }
    return nullptr;
}

// Every enabled component of the object that implements the handler, in component order.
// A failure is logged like any callback's and the others still run.
template <class Handler, class Fn> void Execute(const Ref<SceneObject>& target, const char* callback, Fn&& fn) {
    SceneObject* object = target.Get();
    if (!object) return;
    std::vector<Ref<Component>> due;
    for (const auto& c : object->components()) {
        if (dynamic_cast<Handler*>(c.get())) due.emplace_back(c.get());
    }
    for (auto& ref : due) {
        Component* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled()) continue;
        CallbackGuard::Run(c, callback, [&] { fn(*dynamic_cast<Handler*>(c)); });
    }
}

// A live raycast target of this object: an enabled Image or a TextLabel that asks for hits.
Component* RaycastGraphic(const SceneObject& object) {
    for (const auto& c : object.components()) {
        if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        if (auto* image = dynamic_cast<Image*>(c.get()); image && image->raycastTarget) return image;
        if (auto* label = dynamic_cast<TextLabel*>(c.get()); label && label->raycastTarget) return label;
    }
    return nullptr;
}

// Still an enabled raycast target on an active object.
bool Targetable(const Component* g) {
    if (!g || g->IsDestroyed() || !g->IsActiveAndEnabled()) return false;
    if (auto* image = dynamic_cast<const Image*>(g)) return image->raycastTarget;
    if (auto* label = dynamic_cast<const TextLabel*>(g)) return label->raycastTarget;
    return true;
}

SceneObject* ParentOf(SceneObject* o) {
    return o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr;
}

} // namespace

EventSystem::EventSystem(World& world, Input& input) : world_(world), input_(input) { world_.AddSystem(*this); }

EventSystem::~EventSystem() { world_.RemoveSystem(*this); }

void EventSystem::Run(FrameStage stage) {
    if (stage != FrameStage::Input) return;
    // Handlers may queue input; work on this frame's list as it stood.
    const std::vector<PointerEvent> events = input_.FrameEvents();
    for (const auto& e : events)
        Process(e);
}

std::vector<SceneObject*> EventSystem::RaycastAll(Vector2 position) const {
    std::vector<SceneObject*> hits;
    auto canvases = Canvas::InDrawOrder(world_);
    // Canvases and their elements both come back to front, so walking each in reverse puts the
    // frontmost hit first, which is the one Raycast takes.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto elements = (*it)->Elements();
        for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
            if (RaycastGraphic(**e) && RectTransform::RectOf(**e).Contains(position)) hits.push_back(*e);
        }
    }
    return hits;
}

SceneObject* EventSystem::Raycast(Vector2 position) const {
    auto hits = RaycastAll(position);
    return hits.empty() ? nullptr : hits.front();
}

void EventSystem::Process(const PointerEvent& event) {
    const Vector2 previous = hasPosition_ ? data_.position : event.position;
    hasPosition_ = true;
    data_.position = event.position;
    // The pointer may come down far from where it last was. A release at (100, 100) followed by a
    // press at (400, 300) is not a movement of (300, 200), so a press starts with no delta.
    data_.delta = event.action == PointerAction::Down ? Vector2(0) : event.position - previous;
    // A target disabled, deactivated or destroyed meanwhile gets nothing more, not even an exit.
    if (pressed_ && !Targetable(pressGraphic_.Get())) CancelPress();
    if (data_.pointerEnter && !Targetable(hoverGraphic_.Get())) data_.pointerEnter.Reset();

    SceneObject* hit = Raycast(event.position);
    data_.hitObject = hit;
    // Hover goes first, so press and release handlers already see pointerEnter on the object now
    // under the pointer.
    UpdateHover(hit);

    switch (event.action) {
    case PointerAction::Down:
        // A second Down during a press is ignored, which keeps the first press's targets until it
        // ends.
        if (!pressed_) Press();
        break;
    case PointerAction::Move:
        Move();
        break;
    case PointerAction::Up:
        // A release away from the last position moves there first.
        if (data_.IsPointerMoving()) Move();
        // The movement has been delivered by now, so the up, click and end-drag handlers see a
        // delta of zero.
        data_.delta = Vector2(0);
        if (pressed_) Release();
        break;
    }
}

void EventSystem::Press() {
    SceneObject* hit = data_.hitObject.Get();
    pressed_ = true;
    data_.pressPosition = data_.position;
    data_.eligibleForClick = true;
    data_.dragging = false;
    pressGraphic_ = hit ? Ref<Component>(RaycastGraphic(*hit)) : Ref<Component>();

    SceneObject* press = FindHandler<IPointerDownHandler>(hit);
    if (!press) press = FindHandler<IPointerClickHandler>(hit);
    if (!press) press = FindHandler<IPointerUpHandler>(hit);
    const float now = static_cast<float>(world_.clock().unscaledTime);
    if (press && lastClicked_.Get() == press && now - data_.clickTime < multiClickTime)
        ++data_.clickCount;
    else
        data_.clickCount = 1;
    data_.pointerPress = press;
    SceneObject* drag = FindHandler<IDragHandler>(hit);
    if (!drag) drag = FindHandler<IBeginDragHandler>(hit);
    data_.pointerDrag = drag;

    Execute<IPointerDownHandler>(data_.pointerPress, "OnPointerDown",
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::Move() {
    if (!pressed_ || !data_.pointerDrag) return;
    if (!data_.dragging && glm::length(data_.position - data_.pressPosition) > dragThreshold) {
        data_.dragging = true;
        data_.eligibleForClick = false;
        Execute<IBeginDragHandler>(data_.pointerDrag, "OnBeginDrag",
                                   [&](IBeginDragHandler& h) { h.OnBeginDrag(data_); });
    }
    if (data_.dragging && data_.IsPointerMoving())
        Execute<IDragHandler>(data_.pointerDrag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release() {
    Execute<IPointerUpHandler>(data_.pointerPress, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    SceneObject* clickTarget = FindHandler<IPointerClickHandler>(data_.hitObject.Get());
    if (data_.eligibleForClick && clickTarget && data_.pointerPress.Get() == clickTarget) {
        data_.clickTime = static_cast<float>(world_.clock().unscaledTime);
        lastClicked_ = clickTarget;
        Execute<IPointerClickHandler>(data_.pointerPress, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    if (data_.dragging)
        Execute<IEndDragHandler>(data_.pointerDrag, "OnEndDrag", [&](IEndDragHandler& h) { h.OnEndDrag(data_); });
    CancelPress();
}

void EventSystem::CancelPress() {
    // Sends no callbacks; it only forgets the press.
    pressed_ = false;
    data_.dragging = false;
    data_.eligibleForClick = false;
    data_.pointerPress.Reset();
    data_.pointerDrag.Reset();
    pressGraphic_.Reset();
}

void EventSystem::UpdateHover(SceneObject* hit) {
    SceneObject* old = data_.pointerEnter.Get();
    if (old == hit) return;
    // Objects above both keep the pointer; the others leave or enter, nearest first.
    std::vector<SceneObject*> newChain;
    for (SceneObject* o = hit; o; o = ParentOf(o))
        newChain.push_back(o);
    std::vector<Ref<SceneObject>> leaving;
    for (SceneObject* o = old; o; o = ParentOf(o)) {
        if (std::find(newChain.begin(), newChain.end(), o) != newChain.end()) break;
        leaving.emplace_back(o);
    }
    std::vector<Ref<SceneObject>> entering;
    std::vector<SceneObject*> oldChain;
    for (SceneObject* o = old; o; o = ParentOf(o))
        oldChain.push_back(o);
    for (SceneObject* o : newChain) {
        if (std::find(oldChain.begin(), oldChain.end(), o) != oldChain.end()) break;
        entering.emplace_back(o);
    }
    data_.pointerEnter = hit;
    hoverGraphic_ = hit ? Ref<Component>(RaycastGraphic(*hit)) : Ref<Component>();
    for (auto& o : leaving)
        Execute<IPointerExitHandler>(o, "OnPointerExit", [&](IPointerExitHandler& h) { h.OnPointerExit(data_); });
    for (auto& o : entering)
        Execute<IPointerEnterHandler>(o, "OnPointerEnter", [&](IPointerEnterHandler& h) { h.OnPointerEnter(data_); });
}

} // namespace Engine
