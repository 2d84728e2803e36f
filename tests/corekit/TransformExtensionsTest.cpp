#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "corekit/extensions/TransformExtensions.h"
#include "platform/core/World.h"

using namespace Engine;
using CoreKit::TransformExtensions;
using Axis = TransformExtensions::Axis;

namespace {

// Compares with a tolerance because values read back from a transform have passed through
// floating-point rotation and parent maths.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// An empty component: the overloads taking a component need one to reach the object that owns it.
struct Marker : Component {};

// Fixture with a parent turned 90 degrees about Y and a child with its own offset and scale. The
// turn sends local +Z to world +X and local +X to world -Z, so the child's local position (5, 6,
// 7) lies at (10 + 7, 20 + 6, 30 - 5) = (17, 26, 25) in the world.
class CoreKitTransforms : public ::testing::Test {
protected:
    void SetUp() override {
        parent.transform().SetPosition({10, 20, 30});
        parent.transform().SetEulerAngles({0, 90, 0});
        child.transform().SetParent(&parent.transform(), false);
        child.transform().SetLocalPosition({5, 6, 7});
        child.transform().SetLocalScale({2, 3, 4});
    }
    World world;
    SceneObject& parent = world.CreateObject("parent");
    SceneObject& child = world.CreateObject("child");
    Marker& marker = child.AddComponent<Marker>();
};

TEST_F(CoreKitTransforms, SafeShowAndHideActOnlyOnLiveTargets) {
    SceneObject& other = world.CreateObject("other");
    Marker& onOther = other.AddComponent<Marker>();
    Ref<Marker> liveComponent(onOther);

    other.SetActive(false);
    TransformExtensions::SafeShow(liveComponent); // a live component of an inactive object
    EXPECT_TRUE(other.activeSelf());
    TransformExtensions::SafeHide(Ref<SceneObject>(other));
    EXPECT_FALSE(other.activeSelf());
    TransformExtensions::SafeShow(Ref<SceneObject>(other));
    EXPECT_TRUE(other.activeSelf());
    // A Ref to the base type works as well as Ref<Marker>; either way the owning object is
    // switched, not the component.
    TransformExtensions::SafeHide(Ref<Component>(onOther));
    EXPECT_FALSE(other.activeSelf());

    // Missing and destroyed targets: nothing happens and nothing fails.
    Ref<SceneObject> destroyedObject(world.CreateObject("gone"));
    Ref<Marker> destroyedComponent(child.AddComponent<Marker>());
    // The Refs above were made while their targets lived, so from here on they refer to destroyed
    // ones, unlike the empty Refs used below.
    world.DestroyNow(*destroyedObject);
    world.DestroyNow(*destroyedComponent);
    // The unary plus turns each captureless lambda into a function pointer. Without it the two
    // would have different types and the braced list could not be deduced.
    for (auto call : {+[](const Ref<SceneObject>& o) { TransformExtensions::SafeShow(o); },
                      +[](const Ref<SceneObject>& o) { TransformExtensions::SafeHide(o); }}) {
        EXPECT_NO_THROW(call(destroyedObject));
        EXPECT_NO_THROW(call(Ref<SceneObject>()));
    }
    EXPECT_NO_THROW(TransformExtensions::SafeShow(destroyedComponent));
    EXPECT_NO_THROW(TransformExtensions::SafeHide(Ref<Marker>()));
    EXPECT_TRUE(child.activeSelf());

    TransformExtensions::Hide(marker);
    EXPECT_FALSE(child.activeSelf());
    TransformExtensions::Show(child);
    EXPECT_TRUE(child.activeSelf());
}

// Each per-component setter, once on the scene object and once through its component.
struct AxisCase {
    std::string name;
    std::function<void(SceneObject&, Axis, Axis, Axis)> onObject;
    std::function<void(Component&, Axis, Axis, Axis)> onComponent;
    std::function<Vector3(const Transform&)> read;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages; it
// must stay in the namespace of AxisCase.
void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class CoreKitTransformAxes : public CoreKitTransforms, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(CoreKitTransformAxes, GivenComponentsReplaceAndAbsentOnesStay) {
    const AxisCase& c = GetParam();
    const Vector3 before = c.read(child.transform());

    // The steps build on one another. For LocalPosition, (5, 6, 7) becomes (1.5, 6, 7), then (1.5,
    // 6, 2.5), stays so when no component is given, and ends as (3, 4, 5).
    c.onObject(child, 1.5f, std::nullopt, std::nullopt);
    ExpectNear(c.read(child.transform()), {1.5f, before.y, before.z});
    c.onComponent(marker, std::nullopt, std::nullopt, 2.5f);
    ExpectNear(c.read(child.transform()), {1.5f, before.y, 2.5f});
    c.onObject(child, std::nullopt, std::nullopt, std::nullopt); // written back unchanged
    ExpectNear(c.read(child.transform()), {1.5f, before.y, 2.5f});
    c.onComponent(marker, 3, 4, 5);
    ExpectNear(c.read(child.transform()), {3, 4, 5});
}

using T = TransformExtensions;
INSTANTIATE_TEST_SUITE_P(
    Setters, CoreKitTransformAxes,
    ::testing::Values(
        AxisCase{"LocalPosition", [](SceneObject& o, Axis x, Axis y, Axis z) { T::SetLocalPosition(o, x, y, z); },
                 [](Component& c, Axis x, Axis y, Axis z) { T::SetLocalPosition(c, x, y, z); },
                 [](const Transform& t) { return t.localPosition(); }},
        AxisCase{"Position", [](SceneObject& o, Axis x, Axis y, Axis z) { T::SetPosition(o, x, y, z); },
                 [](Component& c, Axis x, Axis y, Axis z) { T::SetPosition(c, x, y, z); },
                 [](const Transform& t) { return t.position(); }},
        AxisCase{"EulerAngles", [](SceneObject& o, Axis x, Axis y, Axis z) { T::SetEulerAngles(o, x, y, z); },
                 [](Component& c, Axis x, Axis y, Axis z) { T::SetEulerAngles(c, x, y, z); },
                 [](const Transform& t) { return t.eulerAngles(); }},
        AxisCase{"LocalEulerAngles", [](SceneObject& o, Axis x, Axis y, Axis z) { T::SetLocalEulerAngles(o, x, y, z); },
                 [](Component& c, Axis x, Axis y, Axis z) { T::SetLocalEulerAngles(c, x, y, z); },
                 [](const Transform& t) { return t.localEulerAngles(); }},
        AxisCase{"Scale", [](SceneObject& o, Axis x, Axis y, Axis z) { T::SetScale(o, x, y, z); },
                 [](Component& c, Axis x, Axis y, Axis z) { T::SetScale(c, x, y, z); },
                 [](const Transform& t) { return t.localScale(); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(CoreKitTransforms, WholeValuesInTheirSpaces) {
    TransformExtensions::SetLocalPosition(child, {1, 6, 7});
    ExpectNear(child.transform().localPosition(), {1, 6, 7});
    TransformExtensions::SetPosition(marker, {1, 2, 3});
    ExpectNear(child.transform().position(), {1, 2, 3});

    // World rotation by Euler angles faces world +X whatever the parent; local is relative to the parent.
    TransformExtensions::SetRotation(child, Vector3(0, 90, 0));
    ExpectNear(child.transform().forward(), {1, 0, 0});
    // The local 90 degrees add to the parent's 90, making 180 in the world, hence -Z.
    TransformExtensions::SetLocalRotation(marker, Vector3(0, 90, 0));
    ExpectNear(child.transform().forward(), {0, 0, -1}); // parent's +X
    // This overload takes a finished rotation instead of Euler angles.
    TransformExtensions::SetRotation(marker, Math::Euler({0, 180, 0}));
    ExpectNear(child.transform().forward(), {0, 0, -1});
    // With no rotation of its own the child faces where its parent does, world +X.
    TransformExtensions::SetLocalRotation(child, Math::Identity());
    ExpectNear(child.transform().forward(), {1, 0, 0});

    TransformExtensions::SetEulerAngles(child, Vector3(10, 20, 30));
    ExpectNear(child.transform().eulerAngles(), {10, 20, 30});
    TransformExtensions::SetLocalEulerAngles(marker, Vector3(0, 0, 45));
    ExpectNear(child.transform().localEulerAngles(), {0, 0, 45});
    TransformExtensions::SetScale(marker, Vector3(1, 1, 1));
    ExpectNear(child.transform().localScale(), {1, 1, 1});
}

} // namespace
