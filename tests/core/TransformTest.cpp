#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"

using namespace Engine;

namespace {

void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class EulerRoundTrip : public ::testing::TestWithParam<Vector3> {};

TEST_P(EulerRoundTrip, ReadsBackTheSameAnglesInZeroTo360) {
    Vector3 in = GetParam();
    Vector3 out = Math::EulerAngles(Math::Euler(in));
    // Brings an angle into 0 to 360: -30 stays -30 in the inner fmod, becomes 330 after the
    // addition and is kept by the outer one. For 30 the sum is 390, and the outer fmod returns it
    // to 30.
    auto wrap = [](float d) { return std::fmod(std::fmod(d, 360.0f) + 360.0f, 360.0f); };
    ExpectVec(out, {wrap(in.x), wrap(in.y), wrap(in.z)});
    for (float v : {out.x, out.y, out.z}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 360.0f);
    }
}

// X stays between -90 and 90 in every row. Beyond that, a different set of angles describes the
// same rotation and the comparison would fail.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(Vector3(0, 0, 0), Vector3(30, 0, 0), Vector3(0, 90, 0), Vector3(0, 0, 45),
                                           Vector3(10, 20, 30), Vector3(-30, -45, -60), Vector3(80, 350, 10),
                                           Vector3(0, 180, 0), Vector3(45, 270, 315)));

TEST(EulerOrder, ZThenXThenY) {
    // z first: the local X axis turns to +Y, then x=0, then y turns it about the vertical.
    Quaternion q = Math::Euler({90, 90, 0});
    // X turns forward down to -Y, and the turn about the vertical leaves it there. With Y first
    // the result would be +X.
    ExpectVec(q * Vector3(0, 0, 1), Vector3(0, -1, 0));
    Quaternion r = Math::Euler({0, 90, 90});
    ExpectVec(r * Vector3(1, 0, 0), Vector3(0, 1, 0));
    ExpectVec(r * Vector3(0, 1, 0), Vector3(0, 0, 1));
    // Gimbal lock keeps the whole turn readable.
    Vector3 g = Math::EulerAngles(Math::Euler({90, 30, 0}));
    // Compares rotated vectors rather than angles, because at X = 90 many pairs of Y and Z give
    // the same rotation.
    ExpectVec(Math::Euler(g) * Vector3(1, 2, 3), Math::Euler({90, 30, 0}) * Vector3(1, 2, 3));
}

TEST(TransformPose, WorldAndLocalStayConsistentAcrossReparenting) {
    World world;
    auto& parent = world.CreateObject("p");
    auto& child = world.CreateObject("c");
    parent.transform().SetPosition({0, 0, 10});
    parent.transform().SetEulerAngles({0, 90, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    child.transform().SetPosition({1, 0, 0});

    child.transform().SetParent(&parent.transform()); // keeps world pose
    ExpectVec(child.transform().position(), {1, 0, 0});
    // The offset from the parent is (1, 0, -10). Along the turned axes that is 10 on local X and 1
    // on local Z, and the parent's scale of 2 halves both.
    ExpectVec(child.transform().localPosition(), {5, 0, 0.5f});
    ExpectVec(child.transform().lossyScale(), {1, 1, 1});
    ExpectVec(parent.transform().forward(), {1, 0, 0});
    // Scaled to (0, 0, 2), turned to (2, 0, 0), then moved by the parent's position.
    ExpectVec(parent.transform().TransformPoint({0, 0, 1}), {2, 0, 10});
    ExpectVec(parent.transform().InverseTransformPoint({2, 0, 10}), {0, 0, 1});

    child.transform().SetParent(nullptr, false); // keeps local pose
    // The old local numbers now stand as the world position, since no parent is left to transform
    // them.
    ExpectVec(child.transform().position(), {5, 0, 0.5f});
    // A transform cannot become its own parent, as that would close a loop in the hierarchy.
    EXPECT_THROW(parent.transform().SetParent(&parent.transform()), std::logic_error);
}

TEST(TransformPose, ChildrenKeepTheirOrder) {
    World world;
    auto& p = world.CreateObject("p");
    for (const char* n : {"a", "b", "c"})
        world.CreateObject(n).transform().SetParent(&p.transform());
    EXPECT_EQ(p.transform().GetChild(1).sceneObject().name(), "b");
    EXPECT_EQ(p.transform().Find("c")->GetSiblingIndex(), 2u);
    EXPECT_THROW(p.transform().GetChild(3), std::out_of_range);
}

// The world pose from the locals up the chain, computed afresh as the transform once did on every call.
struct ChainPose {
    glm::mat4 matrix{1};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
};
ChainPose PoseFromLocals(const Transform& t) {
    const glm::mat4 local = glm::translate(glm::mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation()) *
                            glm::scale(glm::mat4(1), t.localScale());
    if (!t.parent()) return {local, t.localRotation(), t.localScale()};
    const ChainPose up = PoseFromLocals(*t.parent());
    return {up.matrix * local, glm::normalize(up.rotation * t.localRotation()), up.scale * t.localScale()};
}

// Every change above a transform reaches the world pose it keeps, to the bit, however it came.
TEST(TransformPose, KeptWorldPoseFollowsEveryChangeUpTheChain) {
    World world;
    auto& top = world.CreateObject("top");
    auto& mid = world.CreateObject("mid");
    auto& leaf = world.CreateObject("leaf");
    auto& other = world.CreateObject("other");
    mid.transform().SetParent(&top.transform(), false);
    leaf.transform().SetParent(&mid.transform(), false);
    leaf.transform().SetLocalPosition({1, 2, 3});
    leaf.transform().SetLocalEulerAngles({10, 20, 30});
    other.transform().SetPosition({0, -4, 1});
    other.transform().SetLocalScale({3, 1, 1});
    Transform& t = leaf.transform();
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"top moves",
         [&] {
             top.transform().SetLocalPosition({5, 0, -2});
         }},
        {"top turns",
         [&] {
             top.transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"top scales",
         [&] {
             top.transform().SetLocalScale({2, 0.5f, 2});
         }},
        {"mid turns in world",
         [&] {
             mid.transform().SetRotation(Math::Euler({45, 0, 0}));
         }},
        {"mid moves and turns",
         [&] {
             mid.transform().SetPositionAndRotation({1, 1, 1}, Math::Euler({0, 0, 60}));
         }},
        {"mid translates",
         [&] {
             mid.transform().Translate({0, 3, 0});
         }},
        {"mid leaves top, keeping local", [&] { mid.transform().SetParent(nullptr, false); }},
        {"mid back under top, keeping world", [&] { mid.transform().SetParent(&top.transform()); }},
        {"leaf under other, keeping local", [&] { t.SetParent(&other.transform(), false); }},
        {"other scales",
         [&] {
             other.transform().SetLocalScale({1, 2, 1});
         }},
        {"leaf back under mid", [&] { t.SetParent(&mid.transform(), false); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // Read first, so what the change must reach is the kept pose.
        (void)t.position();
        (void)t.rotation();
        (void)t.lossyScale();
        change();
        const ChainPose want = PoseFromLocals(t);
        EXPECT_EQ(t.localToWorldMatrix(), want.matrix);
        const Vector3 at = t.parent() ? Vector3(PoseFromLocals(*t.parent()).matrix * glm::vec4(t.localPosition(), 1))
                                      : t.localPosition();
        EXPECT_EQ(t.position(), at);
        EXPECT_EQ(t.rotation(), want.rotation);
        EXPECT_EQ(t.lossyScale(), want.scale);
    }
}

} // namespace
