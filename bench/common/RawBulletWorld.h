// A bare Bullet world with the physics layer's settings (gravity, no forced AABB updates), the
// baseline a layer or station step is compared against. Header only; the including benchmark links Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace Bench {

struct RawBulletWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    RawBulletWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
};

} // namespace Bench
