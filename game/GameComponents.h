// RegisterGameComponents(): everything the game's authored files name: its component types
// (controller, HUD, level marker, line, workpiece, assembly table) and its generated wood textures.
// Called by the application and the test mains. Depends on game/flow, game/line, game/assembly,
// game/content and platform/reflect.
#pragma once

// Registers every component type and texture generator of this library; calling it again does nothing.
void RegisterGameComponents();
