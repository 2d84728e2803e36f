// Keeps the workpieces of a run standing on the belt (top at y = 0): a piece whose holder a press sank,
// a sawn part turned about its middle or a part a door laid down is moved up or down until its
// lowest point meets the belt. Only the piece moves, never its holder, and each piece gets back the
// place in its holder it had once the column leaves the belt for the table.
// Depends on game/line (Wood, WoodManager), game/flow (GameManager) and platform/render.
#pragma once

#include <vector>

#include "game/line/Wood.h"
#include "platform/core/Component.h"

class BeltRest : public Engine::Component {
public:
    float beltTop = 0; // world height of the belt's surface

    void Reflect(Engine::Fields& f) override;
    void OnLateFrame() override;

private:
    struct Rest {
        Engine::Ref<Engine::Transform> piece; // kept apart from its Wood, which a station may destroy first
        Engine::Vector3 place{0, 0, 0};       // its own local position, as the stations last set it
        Engine::Vector3 written{0, 0, 0};     // the local position this component gave it
    };
    static void Release(Rest& r);
    std::vector<Rest> rests_;
};
