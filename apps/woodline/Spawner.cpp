/*
 * Keeps two loops going: a routine that makes a copy, books its removal and waits, and a physics
 * step that lowers the copies. They share the list of falling transforms, which the routine fills
 * and the step prunes.
 */
#include "Spawner.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/Fields.h"

WOODLINE_COMPONENT(Spawner)

using namespace Engine;

void Spawner::Reflect(Fields& f) {
    f("piece", piece);
    f("interval", interval);
    f("lifetime", lifetime);
    f("spread", spread);
    f("fallSpeed", fallSpeed);
    f("spawned", spawned);
}

void Spawner::OnFirstFrame() { StartRoutine("SpawnRoutine", SpawnRoutine()); }

Routine Spawner::SpawnRoutine() {
    for (;;) {
        Vector2 at = Random::InsideUnitCircle() * spread;
        SceneObject& copy = Instantiate(*piece, transform().position() + Vector3(at.x, 0, at.y), Random::Rotation(), &transform());
        ++spawned;
        falling_.emplace_back(copy.transform());
        Destroy(copy, lifetime);
        co_await WaitForSeconds{interval};
    }
}

void Spawner::OnPhysicsStep() {
    // Copies destroyed after their lifetime leave empty references; they must go before the loop
    // below dereferences them.
    std::erase_if(falling_, [](const Ref<Transform>& t) { return !t; });
    for (auto& t : falling_) t->Translate({0, -fallSpeed * Time::fixedDeltaTime(), 0}, true);
}
