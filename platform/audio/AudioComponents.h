// Registers the audio facility's component types for scene files and Instantiate.
// Depends on platform/reflect.
#pragma once

namespace Engine {
void RegisterAudioComponents();
}
