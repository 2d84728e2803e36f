// Files parsed ahead at start-up: a load takes the same document, or the same error, as reading the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/JsonFile.h"
#include "platform/assets/JsonPrefetch.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class JsonPrefetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetPaths::SetRoot(root);
        Write("templates/a.template.json", R"({"objects": [{"name": "a", "components": []}]})");
        Write("templates/parts/b.template.json", R"({"objects": [], "n": 1.5})");
        Write("templates/broken.template.json", R"({"objects": [)");
        Write("scenes/main.scene.json", R"({"root": true})");
        Write("scenes/other.scene.json", R"({"other": true})");
    }
    void TearDown() override { AssetPaths::SetRoot({}); }
    void Write(const std::string& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    static std::string ErrorOf(const std::string& path, bool fromDisk) {
        try {
            fromDisk ? JsonFile::ReadFromDisk(path) : JsonFile::Read(path);
        } catch (const AssetError& e) {
            return e.what();
        }
        return "no error";
    }
    ScratchDir root{"woodline-json-prefetch"};
};

TEST_F(JsonPrefetchTest, ReadsGiveTheFilesOwnDocumentsOnceParsedAhead) {
    for (int32_t workers : {1, 3}) {
        JsonPrefetch prefetch({"scenes/main.scene.json", "templates", "missing-folder"}, workers);
        for (const std::string path :
             {"templates/a.template.json", "templates/parts/b.template.json", "scenes/main.scene.json",
              "scenes/other.scene.json", "templates/a.template.json"}) {
            EXPECT_EQ(JsonFile::Read(path), JsonFile::ReadFromDisk(path)) << path << " with " << workers;
        }
        // Taken or not one of its files: the caller reads the file itself.
        EXPECT_FALSE(JsonPrefetch::Take(AssetPaths::Resolve("templates/a.template.json")));
        EXPECT_FALSE(JsonPrefetch::Take(AssetPaths::Resolve("scenes/main.scene.json")));
        EXPECT_FALSE(JsonPrefetch::Take(AssetPaths::Resolve("scenes/other.scene.json"))) << "not one of its files";
        const std::string broken = ErrorOf("templates/broken.template.json", false);
        EXPECT_NE(broken, "no error");
        EXPECT_EQ(broken, ErrorOf("templates/broken.template.json", true)) << "the same error as reading it";
    }
    EXPECT_FALSE(JsonPrefetch::Take(AssetPaths::Resolve("templates/parts/b.template.json"))) << "none runs any more";
}

// A forgone file is handed over parsed when it is (whatever a worker has reached), never later: the caller
// reads it itself from then on, and the prefetch ends though a worker may be parsing it.
TEST_F(JsonPrefetchTest, AForgoneFileIsHandedOverIfParsedAndThenLeftToTheCaller) {
    for (int32_t workers : {0, 1, 3}) {
        JsonPrefetch prefetch({"templates", "scenes"}, workers);
        for (const std::string path :
             {"scenes/other.scene.json", "templates/parts/b.template.json", "templates/a.template.json"}) {
            const std::optional<nlohmann::json> now = JsonPrefetch::Forgo(AssetPaths::Resolve(path));
            if (now) {
                EXPECT_EQ(*now, JsonFile::ReadFromDisk(path)) << path << " with " << workers;
            }
            if (workers == 0) {
                EXPECT_FALSE(now) << "nothing was parsed";
            }
            EXPECT_FALSE(JsonPrefetch::Forgo(AssetPaths::Resolve(path))) << path;
            EXPECT_FALSE(JsonPrefetch::Take(AssetPaths::Resolve(path))) << path;
            EXPECT_EQ(JsonFile::Read(path), JsonFile::ReadFromDisk(path)) << path;
        }
    }
}

} // namespace
