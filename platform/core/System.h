// An engine facility that the frame loop drives at fixed stages (input,
// physics, tweens, animators, rendering) and tells about removed objects; a World
// holds at most one of each type, reached as world.Get<T>(). Depends on nothing of ours.
#pragma once

#include <cstdint>

namespace Engine {

class Object;

enum class FrameStage : int32_t {
    Input,       // before the fixed steps
    PhysicsStep, // inside each fixed step, after OnPhysicsStep and its routines
    Tweens,      // after OnFrame and its routines
    Animators,   // after tweens, before OnLateFrame
    Render,      // after OnLateFrame
    Gui,         // after rendering: immediate GUI and UI drawing
};

class System {
public:
    virtual ~System() = default;
    virtual void Run(FrameStage stage) = 0;
    // An object is being removed; drop anything that points at it.
    virtual void ObjectRemoved(Object&) {}
};

} // namespace Engine
