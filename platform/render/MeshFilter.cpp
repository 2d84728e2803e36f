/*
 * Exposes the filter's mesh reference to the reflection layer as "mesh".
 */
#include "platform/render/MeshFilter.h"

#include "platform/reflect/Fields.h"

namespace Engine {
void MeshFilter::Reflect(Fields& f) { f("mesh", mesh); }
} // namespace Engine
