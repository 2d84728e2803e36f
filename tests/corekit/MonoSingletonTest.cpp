/*
 * Tests how MonoSingleton finds and keeps its instance. Instance() returns the cached component
 * while it lives, otherwise takes the first one found on an active object, and otherwise creates a
 * bare one. Each test has a World of its own, filled before the first call to Instance() where an
 * authored component is wanted.
 */
#include <gtest/gtest.h>

#include "corekit/patterns/MonoSingleton.h"

using namespace Engine;

namespace {

struct Manager : CoreKit::MonoSingleton<Manager> {
    // Authored instances are given a label, so an empty one marks an instance that the singleton
    // made itself.
    std::string label;
};
struct Other : CoreKit::MonoSingleton<Other> {};

class Singleton : public ::testing::Test {
protected:
    World world;
    SceneObject& Authored(const std::string& label) {
        auto& obj = world.CreateObject(label);
        obj.AddComponent<Manager>().label = label;
        return obj;
    }
};

TEST_F(Singleton, ReturnsTheAuthoredInstanceAndKeepsIt) {
    Authored("first");
    Manager& m = Manager::Instance();
    EXPECT_EQ(m.label, "first");
    Authored("later"); // a cached live instance is not searched again
    EXPECT_EQ(&Manager::Instance(), &m);
}

TEST_F(Singleton, WithTwoInstancesTheFirstFoundIsUsed) {
    Authored("a");
    Authored("b");
    EXPECT_EQ(Manager::Instance().label, "a");
}

TEST_F(Singleton, CreatesABareInstanceNamedT) {
    Manager& m = Manager::Instance();
    EXPECT_EQ(m.sceneObject().name(), "T");
    EXPECT_EQ(&Manager::Instance(), &m);
    // Each type has its own cache.
    EXPECT_EQ(Other::Instance().sceneObject().name(), "T");
    EXPECT_NE(&Other::Instance().sceneObject(), &m.sceneObject());
}

TEST_F(Singleton, AnInstanceOnAnInactiveObjectIsNotFound) {
    Authored("hidden").SetActive(false);
    Manager& m = Manager::Instance();
    EXPECT_EQ(m.label, "");
    EXPECT_EQ(m.sceneObject().name(), "T");
}

TEST_F(Singleton, DestroyingTheCachedInstanceSearchesAgain) {
    auto& a = Authored("a");
    Authored("b");
    EXPECT_EQ(Manager::Instance().label, "a");
    // Takes effect at once, so the next call already finds the cached instance dead and searches
    // again, with no frame in between.
    DestroyNow(a);
    EXPECT_EQ(Manager::Instance().label, "b");
}

TEST_F(Singleton, AfterASceneReloadTheNewScenesInstanceIsReturned) {
    int generation = 0;
    // Runs for each load of the scene. The counter tells the manager of one load from that of the
    // next.
    world.SetSceneSource([&](World& w, const std::string&, Scene& staging) {
        w.CreateObject("manager", &staging).AddComponent<Manager>().label = "gen" + std::to_string(++generation);
    });
    world.SetBuildScenes({"main"});
    ASSERT_TRUE(world.LoadSceneNow("main", 0));
    // Held as a Ref because the component goes away with its scene, and the test must then be able
    // to ask whether it is gone.
    Ref<Manager> old = Manager::Instance();
    EXPECT_EQ(old->label, "gen1");
    // The reload is complete only after the frame run below, so the checks have to follow it.
    LoadScene(0);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(old);
    EXPECT_EQ(Manager::Instance().label, "gen2");
}

} // namespace
