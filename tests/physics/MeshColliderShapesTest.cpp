#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <bit>
#include <memory>
#include <string>

#include "TestMeshes.h"
#include "platform/physics/MeshColliderShapes.h"

using namespace Engine;

namespace {

// Bit for bit: a sign of zero is a difference too.
void ExpectSameBits(const btVector3& a, const btVector3& b) {
    for (int k = 0; k < 3; ++k) {
        const float x = a[k], y = b[k];
        EXPECT_EQ(std::bit_cast<uint32_t>(x), std::bit_cast<uint32_t>(y))
            << "axis " << k << ": " << x << " against " << y;
    }
}

// Extremes tied between +0 and -0 in either order, where only the first corner reached may win.
CollisionMesh SignedZeros() {
    CollisionMesh m;
    m.vertices = {{+0.0f, -0.0f, -0.0f}, {1, -1, 2}, {-0.0f, +0.0f, +0.0f}, {0.5f, -2, 1}};
    m.triangles = {0, 1, 2, 3, 2, 1};
    return m;
}

// A ray object carries the bounds until its first query and the tree after, and both take their
// box from bounds the build works out itself; the broadphase must find them where Bullet's own
// search of the triangles would, or the pair order, and with it the simulation, would change.
TEST(MeshColliderShapes, RayBoundsAndTreeSitExactlyWhereBulletsOwnTreeWould) {
    struct Case {
        const char* label;
        CollisionMesh mesh;
        Vector3 scale;
    };
    const Case cases[] = {
        {"cube at an odd scale", Testing::TexturedCube(), {0.6498931f, 1.3f, 0.2f}},
        {"signed zeros", SignedZeros(), {1, 1, 1}},
    };
    const btTransform poses[] = {
        btTransform::getIdentity(),
        btTransform(btQuaternion(btVector3(1, 2, 3).normalized(), 0.7f), btVector3(3.25f, -1.5f, 40.125f)),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        btTriangleMesh plain;
        for (size_t t = 0; t + 2 < c.mesh.triangles.size(); t += 3) {
            auto at = [&](size_t i) {
                const Vector3 v = c.mesh.vertices[size_t(c.mesh.triangles[t + i])] * c.scale;
                return btVector3(v.x, v.y, v.z);
            };
            plain.addTriangle(at(0), at(1), at(2), false);
        }
        const btBvhTriangleMeshShape reference(&plain, true);

        auto mesh = std::make_shared<const CollisionMesh>(c.mesh);
        auto now = MeshColliderShapes::Build(mesh, c.scale);
        auto later = MeshColliderShapes::Build(mesh, c.scale, MeshColliderShapes::RayTree::WhenAsked);
        ASSERT_TRUE(now->rayTreeBuilt());
        EXPECT_EQ(now->rayBounds(), now->rayShape());
        ASSERT_FALSE(later->rayTreeBuilt());
        const btCollisionShape* bounds = later->rayBounds();
        ASSERT_NE(bounds, nullptr);
        EXPECT_EQ(bounds->getShapeType(), reference.getShapeType());
        ExpectSameBits(now->rayShape()->getLocalAabbMin(), reference.getLocalAabbMin());
        ExpectSameBits(now->rayShape()->getLocalAabbMax(), reference.getLocalAabbMax());
        for (const btTransform& pose : poses) {
            btVector3 lo, hi, boundsLo, boundsHi;
            reference.getAabb(pose, lo, hi);
            bounds->getAabb(pose, boundsLo, boundsHi);
            ExpectSameBits(boundsLo, lo);
            ExpectSameBits(boundsHi, hi);
        }
        const btBvhTriangleMeshShape* tree = later->rayShape();
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(later->rayTreeBuilt());
        EXPECT_EQ(later->rayBounds(), tree);
        EXPECT_EQ(later->rayShape(), tree); // built once
        ExpectSameBits(tree->getLocalAabbMin(), reference.getLocalAabbMin());
        ExpectSameBits(tree->getLocalAabbMax(), reference.getLocalAabbMax());
    }
}

// A hull lent by shapes of the same mesh at another scale is the hull found afresh at this scale;
// shapes of another mesh lend nothing.
TEST(MeshColliderShapes, ALentHullIsTheHullOfTheNewScale) {
    CollisionMesh cube = Testing::TexturedCube();
    cube.vertices.push_back({0.1f, 0.2f, -0.1f}); // inside: no hull keeps it
    cube.triangles.insert(cube.triangles.end(), {24, 0, 1});
    auto mesh = std::make_shared<const CollisionMesh>(cube);
    CollisionMesh tall = Testing::TexturedCube();
    for (Vector3& v : tall.vertices)
        v.y *= 3;
    auto other = std::make_shared<const CollisionMesh>(tall);

    const Vector3 before{0.44f, 0.72f, 0.44f}, after{0.265777f, 0.434908f, 0.265777f};
    auto lender = MeshColliderShapes::Build(mesh, before, MeshColliderShapes::RayTree::WhenAsked);
    auto stranger = MeshColliderShapes::Build(other, before, MeshColliderShapes::RayTree::WhenAsked);
    auto fresh = MeshColliderShapes::Build(mesh, after, MeshColliderShapes::RayTree::WhenAsked);
    auto lent = MeshColliderShapes::Build(mesh, after, MeshColliderShapes::RayTree::WhenAsked, lender.get());
    auto ignored = MeshColliderShapes::Build(mesh, after, MeshColliderShapes::RayTree::WhenAsked, stranger.get());
    const auto& want = *static_cast<const btConvexHullShape*>(fresh->hull());
    EXPECT_EQ(want.getNumPoints(), 8);
    const btVector3 directions[] = {{1, 0, 0}, {0, -1, 0}, {0.3f, 0.9f, -0.2f}, {-1, -1, -1}};
    for (const auto* shapes : {lent.get(), ignored.get()}) {
        // The triangles too, and their bounds before and after the tree, bit for bit.
        btVector3 lo, hi, wantLo, wantHi;
        shapes->rayBounds()->getAabb(btTransform::getIdentity(), lo, hi);
        fresh->rayBounds()->getAabb(btTransform::getIdentity(), wantLo, wantHi);
        ExpectSameBits(lo, wantLo);
        ExpectSameBits(hi, wantHi);
        ASSERT_EQ(shapes->rayShape()->getMeshInterface()->getNumSubParts(), 1);
        EXPECT_EQ(static_cast<const btTriangleMesh*>(shapes->rayShape()->getMeshInterface())->getNumTriangles(),
                  int(cube.TriangleCount()));
        ExpectSameBits(shapes->rayShape()->getLocalAabbMin(), fresh->rayShape()->getLocalAabbMin());
        ExpectSameBits(shapes->rayShape()->getLocalAabbMax(), fresh->rayShape()->getLocalAabbMax());
        const auto& got = *static_cast<const btConvexHullShape*>(shapes->hull());
        EXPECT_EQ(got.getNumPoints(), want.getNumPoints());
        EXPECT_EQ(got.getMargin(), want.getMargin());
        for (const btVector3& d : directions) {
            const btVector3 a = got.localGetSupportingVertex(d), b = want.localGetSupportingVertex(d);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[k], b[k], 1e-5f) << "along (" << d.x() << ", " << d.y() << ", " << d.z() << ")";
        }
    }
}

} // namespace
