// Drops a copy of a template at a random point every few seconds of game time
// and removes it after its lifetime: exercises routines, Instantiate, delayed
// Destroy, physics-step callbacks and the shared random source. Depends on platform/core.
#pragma once

#include "platform/core/World.h"

class Spawner : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> piece;
    float interval = 0.5f;
    float lifetime = 2.0f;
    float spread = 2.0f;
    float fallSpeed = 1.0f;
    int32_t spawned = 0;

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    Engine::Routine SpawnRoutine();
    std::vector<Engine::Ref<Engine::Transform>> falling_;
};
