// DebugState: whether the debug-only scene objects (the gizmos) are to be shown.
// Depends on nothing.
#pragma once

#include <cstdint>

enum class DebugState : int32_t { On, Off };

inline const char* DebugStateName(DebugState s) { return s == DebugState::On ? "On" : "Off"; }
