#include "game/stations/detail/ChipThrow.h"

#include "platform/core/Random.h"
#include "platform/core/World.h"

using namespace Engine;

namespace StationChips {

void Throw(const Rigidbody& chip, const Vector3& at, float strength) {
    const Quaternion rotation = Random::Rotation();
    SceneObject& copy = Instantiate(chip.sceneObject(), at, rotation);
    // Drawn one by one: the order of the shared source's draws is part of a seeded run.
    const float a = Random::Range(-0.5f, 0.5f);
    const float b = Random::Range(0.5f, 1.0f);
    const float c = Random::Range(0.5f, 1.0f);
    copy.GetComponent<Rigidbody>()->AddForce(Vector3(a, b, c) * strength);
}

} // namespace StationChips
