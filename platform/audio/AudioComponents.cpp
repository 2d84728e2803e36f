#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/reflect/ComponentRegistry.h"

namespace Engine {

void RegisterAudioComponents() { WOODLINE_COMPONENT(AudioSource); }

} // namespace Engine
