#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>

#include "TestMeshes.h"
#include "platform/physics/MeshColliderShapes.h"

using namespace Engine;

namespace {

// A ray object carries the bounds until its first query and the tree after; the broadphase must not
// be able to tell, or the pair order, and with it the simulation, would depend on when rays came.
TEST(MeshColliderShapes, ATreeLeftForLaterHasTheBoundsOfOneBuiltAtOnce) {
    auto mesh = std::make_shared<const CollisionMesh>(Testing::TexturedCube());
    const Vector3 scale{0.6498931f, 1.3f, 0.2f};
    auto now = MeshColliderShapes::Build(mesh, scale);
    auto later = MeshColliderShapes::Build(mesh, scale, MeshColliderShapes::RayTree::WhenAsked);
    ASSERT_TRUE(now->rayTreeBuilt());
    EXPECT_EQ(now->rayBounds(), now->rayShape());
    ASSERT_FALSE(later->rayTreeBuilt());
    const btCollisionShape* bounds = later->rayBounds();
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(bounds->getShapeType(), now->rayShape()->getShapeType());

    const btTransform poses[] = {
        btTransform::getIdentity(),
        btTransform(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), btVector3(3.25f, -1.5f, 40.125f)),
    };
    for (const btTransform& pose : poses) {
        btVector3 lo1, hi1, lo2, hi2;
        now->rayShape()->getAabb(pose, lo1, hi1);
        bounds->getAabb(pose, lo2, hi2);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(lo1[k], lo2[k]); // exactly: the same bits
            EXPECT_EQ(hi1[k], hi2[k]);
        }
    }
    const btBvhTriangleMeshShape* tree = later->rayShape();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(later->rayTreeBuilt());
    EXPECT_EQ(later->rayBounds(), tree);
    EXPECT_EQ(later->rayShape(), tree); // built once
}

} // namespace
