#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets/AssetPaths.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

class AssetResources : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "resources");
        AssetPaths::SetRoot(root);
        Log::Clear();
    }
    void TearDown() override { AssetPaths::SetRoot({}); }
    void Write(const fs::path& relative, const std::string& bytes) {
        fs::create_directories((root / relative).parent_path());
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    ScratchDir root{"woodline-resources"};
};

TEST_F(AssetResources, LoadsByPathWithoutExtension) {
    Write("resources/names/male.txt", "\xEF\xBB\xBFOak\nAsh");
    // Two files share the name b. The .dat file must win because it sorts before .json, although
    // it is written later.
    Write("resources/names/b.json", "second");
    Write("resources/names/b.dat", "first by file name");
    Write("resources/plain", "no extension");

    auto male = Resources::Load("names/male");
    ASSERT_TRUE(male);
    EXPECT_EQ(male->name, "male");
    EXPECT_EQ(male->text, "Oak\nAsh") << "the byte-order mark is not text";
    EXPECT_EQ(Resources::Load("names/./b")->text, "first by file name");
    EXPECT_EQ(Resources::Load("plain")->text, "no extension");

    EXPECT_FALSE(Resources::Load("names/female"));
    EXPECT_FALSE(Resources::Load("names/male.txt")) << "the extension is not part of the path";
    EXPECT_FALSE(Resources::Load("nowhere/male"));
    EXPECT_TRUE(Log::Entries().empty()) << "a missing resource is no error of the loader's";
}

TEST_F(AssetResources, PathsLeavingTheFolderAreRefused) {
    Write("scenes/secret.txt", "outside");
    Write("outside.txt", "outside");
    // The link lies inside resources but leads out of it, so the path's text alone does not show
    // that linked/secret leaves the folder.
    fs::create_symlink(root / "scenes", root / "resources" / "linked");

    // The first two name files that do exist outside the folder, so a refusal cannot be mistaken
    // for a missing file. The last one leads back to the folder itself.
    for (const char* path :
         {"../scenes/secret", "names/../../outside", "/etc/hostname", "linked/secret", "", "names/.."}) {
        // Cleared for each path so that exactly one entry can be expected.
        Log::Clear();
        EXPECT_FALSE(Resources::Load(path)) << path;
        ASSERT_EQ(Log::Entries().size(), 1u) << path;
        EXPECT_EQ(Log::Entries()[0].level, LogLevel::Error);
        EXPECT_NE(Log::Entries()[0].message.find(std::string("'") + path + "'"), std::string::npos) << path;
    }
}

TEST(AssetResourcesShipped, TheNameListsAreResources) {
    // An empty root selects the default assets folder, so this test reads the real files.
    AssetPaths::SetRoot({});
    for (const char* path : {"names/male", "names/female"}) {
        auto list = Resources::Load(path);
        ASSERT_TRUE(list) << path;
        EXPECT_FALSE(list->text.empty());
        EXPECT_NE(list->text.back(), '\n') << "a final line end would add an empty name";
        EXPECT_EQ(list->text.find('\r'), std::string::npos);
    }
}

} // namespace
