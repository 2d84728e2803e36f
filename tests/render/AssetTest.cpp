#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stb_image_write.h>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// A generator as content registers one: counts its calls, so tests see when it runs.
int stripesMade = 0;
// Registration is not tied to a world: a second World in the tests below finds the same generator.
// The counter is never reset, so tests compare it with the value they read at their start.
void RegisterStripes() {
    RenderAssets::RegisterTextureGenerator("generated/test-stripes", [] {
        ++stripesMade;
        auto t = std::make_unique<Texture2D>(8, 4, Color::White());
        t->FillRows(0, 2, Color::Red());
        return t;
    });
}

int ringsMade = 0;
void RegisterRing() {
    RenderAssets::RegisterMeshGenerator("generated/test-ring", [] {
        ++ringsMade;
        // The profile runs straight up at radius 0.5 from y 0 to y 1, which gives the mesh a
        // height of 1.
        return MeshBuilder::Lathe(std::vector<Vector2>{{0.5f, 0}, {0.5f, 1}}, 6);
    });
}

// A throwaway assets folder, so bad files never sit in the real one.
class RenderAssetFiles : public ::testing::Test {
protected:
    RenderAssetFiles() : loader(world) {
        fs::create_directories(root / "materials");
        fs::create_directories(root / "textures");
        fs::create_directories(root / "scenes");
        AssetPaths::SetRoot(root);
        const unsigned char px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        stbi_write_png((root / "textures/tiny.png").string().c_str(), 2, 2, 4, px, 8);
        loader.Attach();
        RegisterStripes();
        RegisterRing();
        assets = &RenderAssets::Install(world, loader);
    }
    ~RenderAssetFiles() override { AssetPaths::SetRoot({}); }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    World world;
    SceneLoader loader;
    RenderAssets* assets;
    ScratchDir root{"woodline-render"};
};

TEST_F(RenderAssetFiles, MaterialFileNamesItsTexturesAndIsCachedPerPath) {
    Write("materials/red.material.json",
          R"({"shader": "Lit", "colors": {"_Color": "#ff0000"}, "floats": {"_Metallic": 0.7},
              "textures": {"_MainTex": "textures/tiny.png", "_DetailTex": "generated/test-stripes"}})");
    Ref<Material> m = assets->LoadMaterial("materials/red.material.json");
    EXPECT_EQ(m->color(), Color::Red());
    EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), 0.7f);
    ASSERT_TRUE(m->mainTexture());
    EXPECT_EQ(m->mainTexture()->width(), 2);
    // Rows count from the bottom, so in an image two pixels high the top row is y 1.
    EXPECT_EQ(m->mainTexture()->GetPixel(0, 1), Color::Red()) << "the first PNG row is the top one";
    // A width of 8 tells the generated texture from the PNG, which is 2 wide.
    EXPECT_EQ(m->GetTexture("_DetailTex")->width(), 8);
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
    for (int i = 0; i < 62; ++i)
        deepPointer += "/0";
    const Case cases[] = {
        {R"({"shader": "Glass"})", "/shader"},
        {R"({"floats": {"_Metallic": "shiny"}})", "/floats/_Metallic"},
        {R"({"colors": {"_Color": [1, 0]}})", "/colors/_Color"},
        {R"({"textures": {"_MainTex": "textures/none.png"}})", "/textures/_MainTex"},
        {R"({"colour": {}})", "/colour"},
        {R"({"floats": {"_Metallic": 1e999}})", "/floats/_Metallic"},
        {R"({"floats": {"_Metallic": 1e300}})", "/floats/_Metallic"},
        {R"({"vectors": {"_Tint": )" + std::string(100000, '[') + "0" + std::string(100000, ']') + "}}", deepPointer},
        {R"({"textures": {"_MainTex": "generated/wood-teak"}})", "/textures/_MainTex"},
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
    Write("materials/pine.material.json", R"({"textures": {"_MainTex": "generated/test-stripes"}})");
    Write("scenes/box.scene.json", R"({"objects": [{"id": 1, "name": "Box", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/cube"}}},
        {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"asset": "materials/pine.material.json"}]}}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("scenes/box.scene.json"));
    auto box = world.FindByName("Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetComponent<MeshFilter>()->mesh->vertexCount(), 24);
    EXPECT_EQ(box->GetComponent<MeshRenderer>()->sharedMaterial(),
              assets->LoadMaterial("materials/pine.material.json"));

    Write("scenes/bad.scene.json", R"({"objects": [{"id": 1, "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "primitives/torus"}}}]}]})");
    EXPECT_FALSE(world.LoadSceneNow("scenes/bad.scene.json"));
    EXPECT_TRUE(world.FindByName("Box")) << "a refused scene leaves the running one";
}

TEST_F(RenderAssetFiles, RegisteredGeneratorsMakeTheirTextureOncePerWorld) {
    const int before = stripesMade;
    Write("scenes/sprite.scene.json", R"({"objects": [{"id": 1, "name": "Sprite", "components": [
        {"type": "SpriteRenderer", "fields": {"sprite": {"asset": "generated/test-stripes"}}}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("scenes/sprite.scene.json"));
    Ref<Texture2D> made = world.FindByName("Sprite")->GetComponent<SpriteRenderer>()->sprite;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "generated/test-stripes");
    // Row 0 lies in the part the generator filled red and row 3 in the part it left white, so this
    // also catches an image turned upside down.
    EXPECT_EQ(made->GetPixel(0, 0), Color::Red());
    EXPECT_EQ(made->GetPixel(0, 3), Color::White());
    EXPECT_EQ(assets->LoadTexture("generated/test-stripes"), made);
    // The scene and the direct load together ran the generator once.
    EXPECT_EQ(stripesMade, before + 1);

    World other;
    // Of works here without a call to Install for this world, and the generator has to run again
    // because the cache belongs to the world.
    EXPECT_NE(RenderAssets::Of(other).LoadTexture("generated/test-stripes"), made) << "each world owns its own";
    EXPECT_EQ(stripesMade, before + 2);
}

TEST_F(RenderAssetFiles, AGeneratedNameNobodyRegisteredIsRefusedNamingTheRegisteredOnes) {
    try {
        assets->LoadTexture("generated/wood-teak");
        ADD_FAILURE() << "an unregistered generator was accepted";
    } catch (const AssetError& e) {
        // Loaded directly, there is no file that refers to the texture, so the requested name
        // itself is reported as the file.
        EXPECT_EQ(e.file(), "generated/wood-teak");
        EXPECT_NE(std::string(e.what()).find("generated/test-stripes"), std::string::npos) << e.what();
    }
}

TEST_F(RenderAssetFiles, MeshGeneratorsAreNamedLikePrimitivesAndMadeOncePerWorld) {
    const int before = ringsMade;
    Write("scenes/ring.scene.json", R"({"objects": [{"id": 1, "name": "Ring", "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "generated/test-ring"}}}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("scenes/ring.scene.json"));
    Ref<Mesh> made = world.FindByName("Ring")->GetComponent<MeshFilter>()->mesh;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "generated/test-ring");
    // Matches the profile's height, which shows that the mesh came from the registered generator.
    EXPECT_FLOAT_EQ(made->bounds().size().y, 1);
    EXPECT_EQ(assets->LoadMesh("generated/test-ring"), made);
    EXPECT_EQ(ringsMade, before + 1);
    World other;
    EXPECT_NE(RenderAssets::Of(other).LoadMesh("generated/test-ring"), made);
    EXPECT_EQ(ringsMade, before + 2);

    // A mesh field naming a generated path nobody registered names the meshes there are; a texture
    // field naming a mesh is refused.
    Write("scenes/bad.scene.json", R"({"objects": [{"id": 1, "components": [
        {"type": "MeshFilter", "fields": {"mesh": {"asset": "generated/test-teapot"}}}]}]})");
    try {
        // Called directly because LoadSceneNow reports a bad scene only as false, while this
        // throws the error whose message is checked.
        loader.Template("scenes/bad.scene.json");
        ADD_FAILURE() << "an unregistered mesh was accepted";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("generated/test-ring"), std::string::npos) << e.what();
    }
    // The name is registered, but only as a mesh, and a texture lookup must not accept it.
    EXPECT_THROW(assets->LoadTexture("generated/test-ring"), AssetError);
}

} // namespace
