// RegisterGameComponents(): the game's component types (controller, HUD, level marker, line,
// workpiece, assembly table), so scene files can name them and Instantiate can copy them. Called by
// the application and the test mains. Depends on game/flow, game/line, game/assembly and platform/reflect.
#pragma once

// Registers every component type of this library; calling it again does nothing.
void RegisterGameComponents();
