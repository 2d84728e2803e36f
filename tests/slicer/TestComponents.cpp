/*
 * Registers the physics, render and slicer component types for the slicer tests by calling each
 * module's own registration.
 */
#include "tests/common/TestComponents.h"

#include "platform/physics/PhysicsComponents.h"
#include "platform/render/RenderComponents.h"
#include "platform/slicer/SlicerComponents.h"

void RegisterTestComponents() {
    Engine::RegisterPhysicsComponents();
    Engine::RegisterRenderComponents();
    Engine::RegisterSlicerComponents();
}
