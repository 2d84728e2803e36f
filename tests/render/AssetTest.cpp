#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A throwaway assets folder, so bad files never sit in the real one.
class RenderAssetFiles : public ::testing::Test {
protected:
    RenderAssetFiles() : loader(world) {
        root = fs::temp_directory_path() / ("woodline-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(root / "materials");
        fs::create_directories(root / "textures");
        fs::create_directories(root / "scenes");
        AssetPaths::SetRoot(root);
        const unsigned char px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        stbi_write_png((root / "textures/tiny.png").string().c_str(), 2, 2, 4, px, 8);
        loader.Attach();
        assets = &RenderAssets::Install(world, loader);
    }
    ~RenderAssetFiles() override {
        AssetPaths::SetRoot({});
        fs::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    World world;
    SceneLoader loader;
    RenderAssets* assets;
    fs::path root;
};

TEST_F(RenderAssetFiles, MaterialFileNamesItsTexturesAndIsCachedPerPath) {
    Write("materials/red.material.json",
          R"({"shader": "Lit", "colors": {"_Color": "#ff0000"}, "floats": {"_Metallic": 0.7},
              "textures": {"_MainTex": "textures/tiny.png", "_DetailTex": "generated/wood-oak"}})");
    Ref<Material> m = assets->LoadMaterial("materials/red.material.json");
    EXPECT_EQ(m->color(), Color::Red());
    EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), 0.7f);
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->width(), 2);
    EXPECT_EQ(m->mainTexture()->GetPixel(0, 1), Color::Red()) << "the first PNG row is the top one";
    EXPECT_EQ(m->GetTexture("_DetailTex")->width(), 512);
    EXPECT_EQ(assets->LoadMaterial("materials/red.material.json"), m);
    EXPECT_EQ(assets->LoadTexture("textures/tiny.png"), m->mainTexture());
}

TEST_F(RenderAssetFiles, BadMaterialFilesAreRefusedNamingFileAndPointer) {
    struct Case {
        std::string text;
        std::string pointer;
    };
    // A vector nested 100k deep: the file's object, "vectors" and "_Tint" take three of the 64 levels.
    std::string deepPointer = "/vectors/_Tint";
    for (int i = 0; i < 62; ++i) deepPointer += "/0";
    const Case cases[] = {
        {R"({"shader": "Glass"})", "/shader"},
        {R"({"floats": {"_Metallic": "shiny"}})", "/floats/_Metallic"},
        {R"({"colors": {"_Color": [1, 0]}})", "/colors/_Color"},
        {R"({"textures": {"_MainTex": "textures/none.png"}})", "/textures/_MainTex"},
        {R"({"colour": {}})", "/colour"},
        {R"({"floats": {"_Metallic": 1e999}})", "/floats/_Metallic"},
        {R"({"floats": {"_Metallic": 1e300}})", "/floats/_Metallic"},
        {R"({"vectors": {"_Tint": )" + std::string(100000, '[') + "0" + std::string(100000, ']') + "}}", deepPointer},
    };
    int i = 0;
    for (const Case& c : cases) {
        const std::string path = "materials/bad" + std::to_string(i++) + ".material.json";
        Write(path, c.text);
        try {
            assets->LoadMaterial(path);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_EQ(e.pointer(), c.pointer) << e.what();
        }
    }
}

TEST_F(RenderAssetFiles, SceneFieldsResolvePrimitivesAndMaterials) {
    Write("materials/pine.material.json", R"({"textures": {"_MainTex": "generated/wood-pine"}})");
    Write("scenes/box.scene.json", R"({"objects": [{"id": 1, "name": "Box", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/cube"}}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"asset": "materials/pine.material.json"}]}}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("scenes/box.scene.json"));
    auto box = world.FindByName("Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetComponent<MeshFilter>()->mesh->vertexCount(), 24);
    EXPECT_EQ(box->GetComponent<MeshRenderer>()->sharedMaterial(), assets->LoadMaterial("materials/pine.material.json"));

    Write("scenes/bad.scene.json", R"({"objects": [{"id": 1, "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/torus"}}}]}]})");
    EXPECT_FALSE(world.LoadSceneNow("scenes/bad.scene.json"));
    EXPECT_TRUE(world.FindByName("Box")) << "a refused scene leaves the running one";
}

} // namespace

namespace {

TEST(RenderAuthoredMaterials, EveryMaterialInTheAssetsFolderLoads) {
    World world;
    SceneLoader loader(world);
    RenderAssets& assets = RenderAssets::Install(world, loader);
    int32_t count = 0;
    for (auto& entry : fs::directory_iterator(AssetPaths::Resolve("materials"))) {
        const std::string path = "materials/" + entry.path().filename().string();
        EXPECT_NO_THROW(assets.LoadMaterial(path)) << path;
        ++count;
    }
    EXPECT_GT(count, 0);
}

} // namespace
