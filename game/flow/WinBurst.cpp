#include "game/flow/WinBurst.h"

#include "game/flow/Confetti.h"
#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Camera.h"

using namespace Engine;

void WinBurst::Reflect(Fields& f) {
    f("systems", systems);
    f("viewportPoint", viewportPoint);
    f("distance", distance);
    f("colors", colors);
}

void WinBurst::OnActivate() {
    if (Ref<Camera> camera = Camera::Main()) {
        const Vector2 screen(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
        transform().SetPosition(
            camera->ScreenToWorldPoint({viewportPoint.x * screen.x, viewportPoint.y * screen.y, distance}));
        transform().SetEulerAngles({-90, 0, 0}); // the cone along +Z, turned to the sky
    }
    const std::vector<Color> palette = Confetti::LevelColours(colors, static_cast<int32_t>(systems.size()));
    for (size_t i = 0; i < systems.size() && !palette.empty(); ++i) {
        if (systems[i]) systems[i]->startColor = palette[i % palette.size()];
    }
}
