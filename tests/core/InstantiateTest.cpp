#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/reflect/ComponentRegistry.h"

using namespace Engine;
using Engine::Testing::Events;
using Engine::Testing::Probe;

namespace {

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Instantiate throws for a component type that was not registered, so Probe is registered
        // before any test copies it.
        WOODLINE_COMPONENT(Probe);
        Events().clear();
    }
    World world;
};

TEST_F(InstantiateTest, RefsInsideTheCopiedTreeAreRemappedOthersKept) {
    auto& outside = world.CreateObject("outside");
    auto& root = world.CreateObject("root");
    auto& child = world.CreateObject("child");
    child.transform().SetParent(&root.transform());
    child.transform().SetLocalPosition({0, 1, 0});
    root.SetTag("Base");
    root.SetLayer(6);
    auto& rp = root.AddComponent<Probe>();
    auto& cp = child.AddComponent<Probe>();
    rp.label = "root";
    rp.count = 7;
    rp.target = child; // inside
    rp.peer = cp;      // inside, component
    rp.peers = {Ref<Probe>(cp), Ref<Probe>(rp)};
    cp.target = outside; // outside
    cp.peer = rp;

    Events().clear();
    SceneObject& copy = world.Instantiate(root, nullptr, Vector3(5, 0, 0), Math::Identity());
    ASSERT_NE(&copy, &root);
    auto copyProbe = copy.GetComponent<Probe>();
    SceneObject& copyChild = copy.transform().GetChild(0).sceneObject();
    auto copyChildProbe = copyChild.GetComponent<Probe>();

    EXPECT_EQ(copy.tag(), "Base");
    EXPECT_EQ(copy.layer(), 6);
    EXPECT_EQ(copyProbe->label, "root");
    EXPECT_EQ(copyProbe->count, 7);
    EXPECT_EQ(copyProbe->target.Get(), &copyChild);
    EXPECT_EQ(copyProbe->peer.Get(), copyChildProbe.Get());
    ASSERT_EQ(copyProbe->peers.size(), 2u);
    EXPECT_EQ(copyProbe->peers[0].Get(), copyChildProbe.Get());
    EXPECT_EQ(copyProbe->peers[1].Get(), copyProbe.Get());
    EXPECT_EQ(copyChildProbe->target.Get(), &outside);
    EXPECT_EQ(copyChildProbe->peer.Get(), copyProbe.Get());
    EXPECT_EQ(copyChild.transform().position(), Vector3(5, 1, 0));
    // The original is untouched.
    EXPECT_EQ(rp.peer.Get(), &cp);

    // Creation callbacks ran inside the call, after the whole copy was wired.
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"root.OnCreate", "root.OnActivate", "probe.OnCreate", "probe.OnActivate"}));
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Events()[4], "root.OnFirstFrame");
}

TEST_F(InstantiateTest, CopyUnderAParentKeepsLocalPoseAndJoinsItsScene) {
    auto& parent = world.CreateObject("parent");
    parent.transform().SetPosition({0, 0, 10});
    auto& tmpl = world.CreateObject("template");
    tmpl.transform().SetLocalPosition({1, 0, 0});
    // Must come before AddComponent: on an active object the template's own probe would log its
    // creation and the empty-log check below would fail.
    tmpl.SetActive(false);
    tmpl.AddComponent<Probe>();
    SceneObject& copy = world.Instantiate(tmpl, &parent.transform());
    // Without a pose argument the local position (1, 0, 0) is kept under the parent at (0, 0, 10),
    // giving (1, 0, 10).
    EXPECT_EQ(copy.transform().position(), Vector3(1, 0, 10));
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(Events().empty()); // an inactive copy gets no callbacks
    copy.SetActive(true);
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(InstantiateTest, UnregisteredComponentsAreRefusedWithoutLeftovers) {
    struct Unregistered : Component {};
    auto& tmpl = world.CreateObject("t");
    tmpl.AddComponent<Unregistered>();
    // Counted with the template already in place, so an equal count after the throw means that no
    // half-made copy stayed behind.
    size_t before = world.ObjectCount();
    EXPECT_THROW(world.Instantiate(tmpl), std::logic_error);
    EXPECT_EQ(world.ObjectCount(), before);
}

} // namespace
