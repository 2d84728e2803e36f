// Marks the root object of a level layout template. Depends on platform/core.
#pragma once

#include "platform/core/Component.h"

class Level : public Engine::Component {};
