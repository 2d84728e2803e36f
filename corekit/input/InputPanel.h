// The full-screen touch surface: turns the UI event system's pointer events on
// its image into events of its own, with positions and movements scaled to a
// screen 1536 units wide. Depends on corekit/patterns, its three event classes,
// platform/ui (Image, pointer handlers) and platform/input (the screen width); its
// source reaches corekit/extensions for the inspector headers on its events.
#pragma once

#include "corekit/input/EmptyEvent.h"
#include "corekit/input/PointerEventDataEvent.h"
#include "corekit/input/PositionEvent.h"
#include "corekit/patterns/MonoSingleton.h"
#include "platform/ui/IDragHandler.h"
#include "platform/ui/IPointerDownHandler.h"
#include "platform/ui/IPointerExitHandler.h"
#include "platform/ui/IPointerUpHandler.h"
#include "platform/ui/Image.h"

namespace CoreKit {

class InputPanel : public MonoSingleton<InputPanel>,
                   public Engine::IPointerDownHandler,
                   public Engine::IDragHandler,
                   public Engine::IPointerUpHandler,
                   public Engine::IPointerExitHandler {
public:
    PointerEventDataEvent onDragFullInfo;
    PointerEventDataEvent onPointerDownFullInfo;
    PointerEventDataEvent onPointerUpFullInfo;
    PointerEventDataEvent onPointerExitFullInfo;
    PositionEvent onDragDelta;
    PositionEvent onDragPosition;
    PositionEvent onPointDownPosition;
    PositionEvent onPointerUpPosition;
    PositionEvent onPointerExitPosition;
    EmptyEvent onPointerDownEvent;
    EmptyEvent onPointerUpEvent;
    EmptyEvent onPointerExitEvent;

    void Reflect(Engine::Fields& f) override;
    void OnCreate() override;

    void Enable();
    void Disable();

    void OnDrag(const Engine::PointerEventData& data) override;
    void OnPointerDown(const Engine::PointerEventData& data) override;
    void OnPointerUp(const Engine::PointerEventData& data) override;
    void OnPointerExit(const Engine::PointerEventData& data) override;

    // Screen pixels to units of a screen 1536 wide, read at the moment of the event.
    static float Scale();

private:
    Engine::Ref<Engine::Image> inputImage_;
};

} // namespace CoreKit
