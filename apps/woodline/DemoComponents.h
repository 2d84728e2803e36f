// RegisterDemoComponents(): the demo scene's component types (caption, GUI panel, spinner), so
// its scene file can name them. Called by the application and the tests that load the demo.
// Depends on the demo's components and platform/reflect.
#pragma once

// Registers every component type of the demo library; calling it again does nothing.
void RegisterDemoComponents();
