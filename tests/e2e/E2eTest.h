// Base of the end-to-end fixtures: a scratch data folder of their own, the settings of a run in it,
// and the key-value store closed after each test. Depends on the application settings, the store
// and ScratchDir.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "platform/app/Application.h"
#include "platform/services/KeyValueStore.h"
#include "tests/common/ScratchDir.h"

class E2eTest : public ::testing::Test {
protected:
    explicit E2eTest(std::string_view folder) : dir(folder) {}
    void TearDown() override { Engine::KeyValueStore::Close(); }
    Engine::AppSettings Settings(uint64_t seed) const {
        Engine::AppSettings s;
        s.seed = seed;
        s.dataDir = dir.String();
        return s;
    }
    Engine::ScratchDir dir;
};
