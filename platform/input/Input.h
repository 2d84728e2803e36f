// The primary pointer (first touch or left mouse button) as the frame sees it:
// position, pressed this frame, held, released this frame; and the screen size.
// Per world: installed explicitly, reached as world.Get<Input>(); it applies each
// frame's events from an InputSource at the input stage. Depends on platform/core.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/System.h"
#include "platform/core/World.h"
#include "platform/input/InputSource.h"

namespace Engine {

class Input final : public System {
public:
    explicit Input(World& world);
    ~Input() override;

    // These read the current World's Input; without one the pointer is idle and the screen 0 x 0.
    // Screen position in pixels, origin bottom-left.
    static Vector2 pointerPosition();
    static bool GetPointerDown(); // pressed during this frame
    static bool GetPointer();     // held at the end of this frame's events
    static bool GetPointerUp();   // released during this frame
    static int32_t screenWidth();
    static int32_t screenHeight();
    // Pixels along each edge that the screen's notch, rounded corners or home bar cover
    // (all 0 when nothing does); x is the left or right edge, y the bottom or top.
    static Vector2 safeInsetLowerLeft();
    static Vector2 safeInsetUpperRight();

    void SetScreenSize(int32_t width, int32_t height);
    // Negative insets count as 0.
    void SetSafeInsets(Vector2 lowerLeft, Vector2 upperRight);
    // Events come from this source from the next frame on; null stops input.
    void SetSource(InputSource* source) { source_ = source; }
    // Events queued by code (tests, the window) join the next frame's events.
    void Queue(const PointerEvent& e) { queued_.push_back(e); }
    // Called with every frame's events after they are applied (recording, the UI event system).
    void AddListener(std::function<void(uint64_t frame, const std::vector<PointerEvent>&)> listener);
    const std::vector<PointerEvent>& FrameEvents() const { return frameEvents_; }

    void Run(FrameStage stage) override;

private:
    World& world_;
    InputSource* source_ = nullptr;
    std::vector<PointerEvent> queued_;
    std::vector<PointerEvent> frameEvents_;
    std::vector<std::function<void(uint64_t, const std::vector<PointerEvent>&)>> listeners_;
    Vector2 position_{0, 0};
    bool down_ = false, held_ = false, up_ = false;
    int32_t width_ = 540, height_ = 960;
    Vector2 insetLowerLeft_{0, 0}, insetUpperRight_{0, 0};
};

} // namespace Engine
