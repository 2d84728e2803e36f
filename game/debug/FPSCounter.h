// The frame-rate read-out: the smoothed unscaled frame time in milliseconds and the matching
// frames per second in a text label, coloured by the rate, plus an optional level-name label.
// Depends on platform/core (Time) and platform/ui (TextLabel).
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/reflect/Color.h"
#include "platform/ui/TextLabel.h"

namespace CoreKit {

class FPSCounter : public Engine::Component {
public:
    static inline const Engine::Color RedColor{1, 0.2f, 0.2f, 1};
    static inline const Engine::Color OrangeColor{1, 0.63f, 0.18f, 1};
    static inline const Engine::Color GreenColor{0.23f, 1, 0.2f, 1};

    float deltaTime = 0;                          // seconds, smoothed with weight 0.1 on the newest frame
    Engine::Ref<Engine::TextLabel> fpsText;       // required
    Engine::Ref<Engine::TextLabel> levelNameText; // may be missing

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;

    void UpdateLevelText(const std::string& levelName);

private:
    void UpdateVisuals();
};

} // namespace CoreKit
