#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include <cstdlib>
#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlBackend.h"
#include "platform/render/GlContext.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

using namespace Engine;

namespace {

constexpr int32_t W = 90, H = 160;

class RenderGl : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        static std::string why;
        // One context for the program: Mesa then stays loaded, so what it never frees stays attributable to it.
        static GlContext* shared = GlContext::Create(W, H, &why).release();
        if (!shared) GTEST_SKIP() << "no GL context: " << why;
        input = std::make_unique<Input>(world);
        input->SetScreenSize(W, H);
        renderer = std::make_unique<Renderer>(world);
        renderer->SetBackend(std::make_unique<GlBackend>());
        auto& cam = world.CreateObject("Camera").AddComponent<Camera>();
        cam.backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        cam.transform().SetPosition({0, 0, -4});
        auto& light = world.CreateObject("Light").AddComponent<Light>();
        light.transform().SetEulerAngles({50, 30, 0});
    }
    void TearDown() override {
        renderer.reset();
        meshes.clear();
    }
    MeshRenderer& Add(std::unique_ptr<Mesh> mesh, Material& material, const Vector3& at) {
        auto& o = world.CreateObject(mesh->name());
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>().mesh = mesh.get();
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(&material);
        meshes.push_back(std::move(mesh));
        return r;
    }
    const uint8_t* Pixel(const std::vector<uint8_t>& px, int32_t x, int32_t y) { return &px[(static_cast<size_t>(y) * W + x) * 4]; }

    World world;
    std::unique_ptr<Input> input;
    std::unique_ptr<Renderer> renderer;
    std::vector<std::unique_ptr<Mesh>> meshes;
};

TEST_F(RenderGl, RedLitCubeInFrontOfTheCameraOnTheClearColour) {
    Material red(Shader::Lit(), "Red");
    red.SetColor(Color::Red());
    Add(MeshPrimitives::Cube(), red, {0, 0, 0}).transform().SetEulerAngles({20, 30, 0});
    world.RunFrame(1.0 / 60);
    const auto px = renderer->ReadPixels();
    ASSERT_EQ(px.size(), static_cast<size_t>(W * H * 4));
    const uint8_t* centre = Pixel(px, W / 2, H / 2);
    EXPECT_GT(centre[0], 120);
    EXPECT_LT(centre[1], 60);
    EXPECT_LT(centre[2], 60);
    const uint8_t* corner = Pixel(px, 1, 1);
    EXPECT_NEAR(corner[0], 128, 2);
    EXPECT_NEAR(corner[1], 128, 2);
    EXPECT_NEAR(corner[2], 128, 2);
}

TEST_F(RenderGl, CubeBehindTheCameraAndCulledBackFacesDrawNothing) {
    Material red(Shader::Lit(), "Red");
    red.SetColor(Color::Red());
    Add(MeshPrimitives::Cube(), red, {0, 0, -8});          // behind: the camera looks along +Z
    Add(MeshPrimitives::Quad(), red, {0, 0, 2}).transform().SetEulerAngles({0, 180, 0}); // its back to us
    world.RunFrame(1.0 / 60);
    const auto px = renderer->ReadPixels();
    EXPECT_NEAR(Pixel(px, W / 2, H / 2)[0], 128, 2);
}

TEST_F(RenderGl, MetallicFinishLooksDifferentFromMatte) {
    Material matte(Shader::Lit(), "Matte");
    matte.SetColor({0.6f, 0.6f, 0.62f, 1});
    Material metal(Shader::Lit(), "Metal");
    metal.SetColor({0.6f, 0.6f, 0.62f, 1});
    metal.SetFloat("_Metallic", 1);
    metal.SetFloat("_Glossiness", 0.9f);
    auto& sphere = Add(MeshPrimitives::Sphere(), matte, {0, 0, 0});
    world.RunFrame(1.0 / 60);
    const auto before = renderer->ReadPixels();
    sphere.SetSharedMaterial(&metal);
    world.RunFrame(1.0 / 60);
    const auto after = renderer->ReadPixels();
    int32_t differing = 0;
    for (int32_t y = H / 2 - 20; y < H / 2 + 20; ++y)
        for (int32_t x = W / 2 - 20; x < W / 2 + 20; ++x) differing += std::abs(Pixel(before, x, y)[0] - Pixel(after, x, y)[0]) > 10;
    EXPECT_GT(differing, 200);
}

// Strokes send only their rows and the mip rows under them; the device must then hold the same
// levels as the CPU chain, which a fresh one made from the pixels matches.
TEST_F(RenderGl, PaintedMipLevelsOnTheDeviceMatchTheChain) {
    Texture2D t(64, 48);
    std::vector<Color> grain(64 * 48);
    for (size_t i = 0; i < grain.size(); ++i) grain[i] = {(i % 7) / 7.0f, (i % 11) / 11.0f, 0.5f, 1};
    t.SetPixels(0, 0, 64, 48, grain);
    t.Apply();
    ASSERT_TRUE(t.HasMipChain()) << "the GL backend keeps the chain on the CPU";
    t.FillRows(0, 20, Color::Red());
    t.Apply(true);
    t.SetPixel(3, 40, Color::Black());
    t.Apply(false);
    t.FillRows(30, 5, {0, 0, 1, 1});
    t.Apply(true);
    Texture2D fresh(1, 1);
    fresh.CopyFrom(t);
    fresh.BuildMipChain();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(GlBackend::TextureName(t)));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int32_t level = 0; level < t.MipLevelCount(); ++level) {
        std::vector<uint8_t> device(static_cast<size_t>(t.MipWidth(level)) * t.MipHeight(level) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, device.data());
        const std::vector<uint8_t> expected(fresh.MipRow(level, 0), fresh.MipRow(level, 0) + device.size());
        EXPECT_EQ(device, expected) << "level " << level;
    }
}

} // namespace
