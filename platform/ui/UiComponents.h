// RegisterUiComponents(): the UI library's component types (canvas, scaler, rect layout, image,
// text, button, slider, event trigger), so scene files can name them and Instantiate can copy them.
// Called by the application and the test mains. Depends on platform/ui and platform/reflect.
#pragma once

namespace Engine {

// Registers every component type of this library; calling it again does nothing.
void RegisterUiComponents();

} // namespace Engine
