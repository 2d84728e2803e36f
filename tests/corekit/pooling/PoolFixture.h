// The pooling tests' world: a template with a component of its own, a holder to put copies
// under, frames on the engine clock and the log's error texts. Depends on corekit/pooling.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/Fields.h"

namespace PoolTests {

// Copies carry it, so a test can tell which template state a copy was made from.
struct PooledCrate : Engine::Component {
    int32_t weight = 1;
    void Reflect(Engine::Fields& f) override { f("weight", weight); }
};

class PoolWorld : public ::testing::Test {
protected:
    void SetUp() override {
        WOODLINE_COMPONENT(PooledCrate);
        Engine::Log::Clear();
    }

    Engine::SceneObject& Template(int32_t weight = 1) {
        Engine::SceneObject& o = world.CreateObject("Crate");
        o.AddComponent<PooledCrate>().weight = weight;
        o.transform().SetPosition({1, 2, 3});
        return o;
    }
    static int32_t WeightOf(const Engine::SceneObject& o) { return o.GetComponent<PooledCrate>()->weight; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.RunFrame(1.0 / 60);
    }
    // Frames of 1/60 s until the engine clock has passed `seconds`.
    void RunUntil(double seconds) {
        while (world.clock().time <= seconds)
            world.RunFrame(1.0 / 60);
    }

    static void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    static std::vector<std::string> Errors() {
        std::vector<std::string> out;
        for (const auto& e : Engine::Log::Entries()) {
            if (e.level == Engine::LogLevel::Error) out.push_back(e.message);
        }
        return out;
    }

    Engine::World world;
    Engine::SceneObject& holder = world.CreateObject("Holder");
};

} // namespace PoolTests
