// Turns each frame's raw pointer events into UI pointer events: hit-tests canvas raycast targets
// front to back and raises down, up, click, drag, enter and exit on their handlers. Per world: installed
// explicitly after the Input, reached as world.Get<EventSystem>(). Depends on platform/core,
// platform/input, Canvas, RectTransform, Image and the pointer handler interfaces.
#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/System.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"

namespace Engine {

class EventSystem final : public System {
public:
    // Adds itself to the world's systems; construct it after the Input so it runs after it.
    EventSystem(World& world, Input& input);
    ~EventSystem() override;
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Pixels the pointer must move from the press before a drag begins.
    float dragThreshold = 10;
    // Presses closer together than this (unscaled seconds) on one object count up clickCount.
    float multiClickTime = 0.3f;

    void Run(FrameStage stage) override;

    // Handles one raw event; Run does this for every event of the frame in order.
    void Process(const PointerEvent& event);

    // Raycast targets under a screen point, front first.
    std::vector<SceneObject*> RaycastAll(Vector2 position) const;
    SceneObject* Raycast(Vector2 position) const;
    const PointerEventData& pointer() const { return data_; }

private:
    void Press();
    void Release();
    void Move();
    void UpdateHover(SceneObject* hit);
    void CancelPress();

    World& world_;
    Input& input_;
    PointerEventData data_;
    bool pressed_ = false;
    bool hasPosition_ = false;
    Ref<Component> pressGraphic_; // the raycast target the press landed on
    Ref<Component> hoverGraphic_; // the raycast target of the hovered object
    Ref<SceneObject> lastClicked_;
};

} // namespace Engine
