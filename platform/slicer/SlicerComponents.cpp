/*
 * Adds SlicedMeshes to the component registry when the registration function is called.
 */
#include "platform/slicer/SlicerComponents.h"

#include "platform/reflect/ComponentRegistry.h"
#include "platform/slicer/SlicedMeshes.h"

namespace Engine {

void RegisterSlicerComponents() { WOODLINE_COMPONENT(SlicedMeshes); }

} // namespace Engine
