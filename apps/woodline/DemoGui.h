// Demo scene: an immediate-GUI panel with a button and two labels, the way the
// debug tools draw theirs. Depends on platform/ui.
#pragma once

#include "platform/core/Component.h"

class DemoGui : public Engine::Component {
public:
    int32_t presses = 0;

    void Reflect(Engine::Fields& f) override;
    void OnImmediateGui() override;
};
