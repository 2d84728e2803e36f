// Demo scene: a caption that the demo button cycles through a list of texts.
// Depends on platform/ui.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/TextLabel.h"

class DemoCaption : public Engine::Component {
public:
    Engine::Ref<Engine::TextLabel> label;
    std::vector<std::string> texts;
    int32_t shown = 0;

    void Reflect(Engine::Fields& f) override;
    void Next();
};
