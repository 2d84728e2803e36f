/*
 * Enters Level in the component registry; it has no behaviour.
 */
#include "game/flow/Level.h"

#include "platform/reflect/ComponentRegistry.h"

WOODLINE_COMPONENT(Level)
