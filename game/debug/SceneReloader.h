// Loads the game's scene again when an authored event asks, so a change to the saved data (a wiped
// level counter) shows at once. Depends on platform/core (World).
#pragma once

#include "platform/core/Component.h"

class SceneReloader : public Engine::Component {
public:
    void Reflect(Engine::Fields& f) override;
    void Reload();
};
