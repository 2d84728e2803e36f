#include "platform/physics/PhysicsSettings.h"

#include <string>

#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Fields.h"

namespace Engine {

void PhysicsSettings::Reflect(Fields& f) { f("ignoreLayerCollisions", ignoreLayerCollisions); }

void PhysicsSettings::OnActivate() {
    PhysicsWorld& physics = PhysicsWorld::Of(world());
    physics.ResetLayerCollisions();
    for (const Vector2Int& pair : ignoreLayerCollisions) {
        if (pair.x < 0 || pair.x > 31 || pair.y < 0 || pair.y > 31) {
            Log::Error("PhysicsSettings on '" + sceneObject().name() + "': layer pair [" + std::to_string(pair.x) +
                       ", " + std::to_string(pair.y) + "] is outside 0..31; ignored");
            continue;
        }
        physics.IgnoreLayerCollision(pair.x, pair.y, true);
    }
}

} // namespace Engine
