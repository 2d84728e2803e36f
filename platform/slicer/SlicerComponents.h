// Registers the slicer's concrete component types for scene files and Instantiate.
// Depends on platform/reflect.
#pragma once

namespace Engine {
void RegisterSlicerComponents();
}
