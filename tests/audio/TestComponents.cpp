#include "tests/common/TestComponents.h"

#include "platform/audio/AudioComponents.h"

void RegisterTestComponents() { Engine::RegisterAudioComponents(); }
