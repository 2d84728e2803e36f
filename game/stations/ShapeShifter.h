// The shaping station: swaps a big enough workpiece for an instance of its shaped form, in the
// column and in the holder, and throws a piece at or below the size threshold away with its holder's
// pieces. Depends on game/line (Wood, WoodManager), game/flow (GameManager), platform tween, render
// and services (Haptics).
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

class ShapeShifter : public Engine::Component {
public:
    float minSizeCount = 0;                  // shaped only when the mean of the mesh's x and z extents exceeds it
    Engine::Ref<Engine::SceneObject> timber; // template of the shaped form; its root carries a Wood

    void Reflect(Engine::Fields& f) override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;
};
