/*
 * Hands the Animator type to the component registry through its registration macro.
 */
#include "platform/anim/AnimComponents.h"

#include "platform/anim/Animator.h"
#include "platform/reflect/ComponentRegistry.h"

namespace Engine {

void RegisterAnimComponents() { WOODLINE_COMPONENT(Animator); }

} // namespace Engine
