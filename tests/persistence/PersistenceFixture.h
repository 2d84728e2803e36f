// A fixture whose data folder is a fresh scratch folder, with the editor setting off, the log clear
// and no injected faults; restored after each test. Depends on AppPaths, the log and AtomicFile.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "corekit/persistence/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/services/AppPaths.h"
#include "tests/common/ScratchDir.h"

namespace CoreKit {

class PersistenceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::AppPaths::SetDataDirOverride(scratch / "data");
        Engine::AppPaths::SetInsideEditor(false);
        Engine::Log::Clear();
    }
    void TearDown() override {
        AtomicFile::SetFaultHook(nullptr);
        Engine::AppPaths::SetInsideEditor(false);
        Engine::AppPaths::SetDataDirOverride("");
    }

    std::filesystem::path DataFile(const char* name) const { return scratch / "data" / name; }

    // Entries of the log at `level`, in order.
    static std::vector<std::string> Lines(Engine::LogLevel level) {
        std::vector<std::string> out;
        for (const auto& e : Engine::Log::Entries()) {
            if (e.level == level) out.push_back(e.message);
        }
        return out;
    }

    // Files in the data folder, to see that no temporary is left behind.
    std::vector<std::string> DataFolder() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(scratch / "data"))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    Engine::ScratchDir scratch;
};

} // namespace CoreKit
