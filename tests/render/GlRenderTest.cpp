#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/GlBackend.h"
#include "platform/render/GlContext.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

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
        auto backend = std::make_unique<GlBackend>();
        gl = backend.get();
        renderer->SetBackend(std::move(backend));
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
    const uint8_t* Pixel(const std::vector<uint8_t>& px, int32_t x, int32_t y) {
        return &px[(static_cast<size_t>(y) * W + x) * 4];
    }
    std::vector<uint8_t> Frame() {
        world.RunFrame(1.0 / 60);
        return renderer->ReadPixels();
    }
    static int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            most = std::max(most, std::abs(a[i] - b[i]));
        return most;
    }
    // Pixels away from the grey clear colour.
    static int32_t Drawn(const std::vector<uint8_t>& px) {
        int32_t n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            n += std::abs(px[i] - 128) + std::abs(px[i + 1] - 128) + std::abs(px[i + 2] - 128) > 12;
        }
        return n;
    }

    World world;
    std::unique_ptr<Input> input;
    std::unique_ptr<Renderer> renderer;
    GlBackend* gl = nullptr;
    std::vector<std::unique_ptr<Mesh>> meshes;
};

TEST_F(RenderGl, RedLitCubeInFrontOfTheCameraOnTheClearColour) {
    Material red(Shader::Lit(), "Red");
    red.SetColor(Color::Red());
    Add(MeshPrimitives::Cube(), red, {0, 0, 0}).transform().SetEulerAngles({20, 30, 0});
    world.RunFrame(1.0 / 60);
    const auto px = renderer->ReadPixels();
    // 90 * 160 * 4 = 57600 bytes. Asserted rather than expected, because the indexing below would
    // run outside a shorter buffer.
    ASSERT_EQ(px.size(), static_cast<size_t>(W * H * 4));
    const uint8_t* centre = Pixel(px, W / 2, H / 2);
    // Wide limits: lighting sets the exact shade, so the test asks only that red clearly
    // dominates.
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
    Add(MeshPrimitives::Cube(), red, {0, 0, -8}); // behind: the camera looks along +Z
    Add(MeshPrimitives::Quad(), red, {0, 0, 2}).transform().SetEulerAngles({0, 180, 0}); // its back to us
    world.RunFrame(1.0 / 60);
    const auto px = renderer->ReadPixels();
    const uint8_t* centre = Pixel(px, W / 2, H / 2);
    EXPECT_NEAR(centre[0], 128, 2);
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
        for (int32_t x = W / 2 - 20; x < W / 2 + 20; ++x)
            differing += std::abs(Pixel(before, x, y)[0] - Pixel(after, x, y)[0]) > 10;
    EXPECT_GT(differing, 200);
}

// Strokes send only their rows and the mip rows under them; the device must then hold the same
// levels as the CPU chain, which a fresh one made from the pixels matches.
TEST_F(RenderGl, PaintedMipLevelsOnTheDeviceMatchTheChain) {
    Texture2D t(64, 48);
    std::vector<Color> grain(64 * 48);
    for (size_t i = 0; i < grain.size(); ++i)
        grain[i] = {(i % 7) / 7.0f, (i % 11) / 11.0f, 0.5f, 1};
    t.SetPixels(0, 0, 64, 48, grain);
    t.Apply();
    renderer->SendTextures();
    ASSERT_TRUE(t.HasMipChain()) << "the GL backend keeps the chain on the CPU";
    t.FillRows(0, 20, Color::Red());
    t.Apply(true);
    renderer->SendTextures();
    t.SetPixel(3, 40, Color::Black());
    t.Apply(false);
    renderer->SendTextures();
    t.SetPixel(60, 10, {0, 1, 0, 1});
    t.Apply(false);
    t.FillRows(30, 5, {0, 0, 1, 1});
    t.Apply(true); // one send for both: the second rebuilt the mips under the first too
    renderer->SendTextures();
    Texture2D fresh(1, 1);
    fresh.CopyFrom(t);
    fresh.BuildMipChain();
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(GlBackend::TextureName(t)));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (int32_t level = 0; level < t.MipLevelCount(); ++level) {
        std::vector<uint8_t> device(static_cast<size_t>(t.MipWidth(level)) * t.MipHeight(level) * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, device.data());
        const uint8_t* rows = fresh.MipRows(level, 0, fresh.MipHeight(level));
        EXPECT_EQ(device, std::vector<uint8_t>(rows, rows + device.size())) << "level " << level;
    }

    // A band repainted, whole or one row of it, and sent without its mips: the mip rows an earlier Apply
    // queued still hold the old colour, and the device must get them from the chain, not from the
    // repainted rows above them. (Row 1 is the source row of no mip row, but read end to end, level 1's
    // rows 2 and 3 would come from it.)
    for (const int32_t repainted : {0, 1}) {
        t.FillRows(0, 8, {0, 1, 0, 1});
        t.Apply(true);
        t.FillRows(repainted, repainted == 0 ? 8 : 1, Color::White());
        t.Apply(false);
        renderer->SendTextures();
        for (int32_t level = 1; level < t.MipLevelCount(); ++level) {
            std::vector<uint8_t> device(static_cast<size_t>(t.MipWidth(level)) * t.MipHeight(level) * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, device.data());
            const uint8_t* rows = t.MipRows(level, 0, t.MipHeight(level));
            EXPECT_EQ(device, std::vector<uint8_t>(rows, rows + device.size()))
                << "repainted from row " << repainted << ", level " << level;
        }
    }
}

TEST_F(RenderGl, InstancedCopiesLandWhereSingleDrawsWould) {
    struct Case {
        const char* what;
        Color second; // the second copy's colour: the same material, or one differing only in colour
    };
    const Case cases[] = {{"one material", Color::Red()},
                          {"materials that differ only in colour", Color(0.2f, 0.4f, 1, 1)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Material first(Shader::Lit(), "First"), second(Shader::Lit(), "Second");
        first.SetColor(Color::Red());
        second.SetColor(c.second);
        auto shared = MeshPrimitives::Cube();
        auto& a = world.CreateObject("A");
        a.transform().SetPosition({-0.7f, -0.4f, 0});
        a.transform().SetEulerAngles({20, 30, 0});
        a.AddComponent<MeshFilter>().mesh = shared.get();
        a.AddComponent<MeshRenderer>().SetSharedMaterial(&first);
        // Same surface, between the copies in depth: only grouping by mesh keeps them in one run.
        Add(MeshPrimitives::Sphere(), first, {0, 0.6f, 1}).transform().SetLocalScale(Vector3(0.6f));
        auto& b = world.CreateObject("B");
        b.transform().SetPosition({0.6f, 0.2f, 2});
        b.transform().SetEulerAngles({-10, 60, 15});
        b.transform().SetLocalScale({0.6f, 1, 0.8f}); // a normal matrix of its own
        auto& filter = b.AddComponent<MeshFilter>();
        filter.mesh = shared.get();
        b.AddComponent<MeshRenderer>().SetSharedMaterial(c.second == Color::Red() ? &first : &second);

        const auto instanced = Frame();
        EXPECT_EQ(gl->lastMeshCalls(), 2); // both copies, then the sphere
        auto own = shared->Clone();
        filter.mesh = own.get();
        const auto single = Frame();
        EXPECT_EQ(gl->lastMeshCalls(), 3);
        EXPECT_LE(MaxDifference(instanced, single), 1);
        EXPECT_GT(Drawn(instanced), 1500);
        for (auto& r : world.FindAll<MeshRenderer>())
            world.DestroyNow(r->sceneObject());
    }
}

// The backend keeps what it last sent (a texture's sampling, where a mesh's instances start): a change
// after a frame must show exactly as the changed scene drawn from new copies.
TEST_F(RenderGl, ChangesAfterAFrameShowAsNewCopiesDrawThem) {
    struct Case {
        const char* what;
        void (*change)(Texture2D& checker, std::vector<SceneObject*>& firstCopies);
    };
    const Case cases[] = {
        {"the texture's filter turned to nearest",
         [](Texture2D& t, std::vector<SceneObject*>&) { t.filterLinear = false; }},
        {"the texture turned to clamp", [](Texture2D& t, std::vector<SceneObject*>&) { t.repeat = false; }},
        // One copy less in every run: each run after the first starts elsewhere in the instance buffer.
        {"a copy of every mesh gone",
         [](Texture2D&, std::vector<SceneObject*>& copies) {
             for (SceneObject* o : copies)
                 o->SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D checker(8, 8, Color::White(), "Checker");
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x)
                checker.SetPixel(x, y, (x + y) % 2 ? Color(0.1f, 0.2f, 0.9f, 1) : Color(1, 0.9f, 0.2f, 1));
        }
        checker.Apply();
        Material tiled(Shader::Lit(), "Tiled");
        tiled.SetMainTexture(Ref<Texture2D>(&checker));
        tiled.SetVector("_MainTex_ST", {2.5f, 2.5f, -0.7f, -0.7f}); // past the texture's edges
        Material plain(Shader::Lit(), "Plain");
        plain.SetColor({0.3f, 0.8f, 0.4f, 1});
        std::vector<SceneObject*> firstCopies;
        const std::unique_ptr<Mesh> shapes[] = {MeshPrimitives::Cube(), MeshPrimitives::Sphere(),
                                                MeshPrimitives::Cylinder()};
        for (size_t m = 0; m < 3; ++m) {
            for (int copy = 0; copy < 2; ++copy) {
                auto& o = world.CreateObject("Copy");
                o.transform().SetPosition({-0.9f + 0.9f * static_cast<float>(m), copy ? 0.9f : -0.9f, 1});
                o.transform().SetEulerAngles({25, 35, 0});
                o.transform().SetLocalScale(Vector3(0.7f));
                o.AddComponent<MeshFilter>().mesh = shapes[m].get();
                o.AddComponent<MeshRenderer>().SetSharedMaterial(m == 0 ? &tiled : &plain);
                if (copy == 0) firstCopies.push_back(&o);
            }
        }
        const auto before = Frame();
        c.change(checker, firstCopies);
        const auto after = Frame();
        EXPECT_GT(MaxDifference(before, after), 40) << "the change must show";
        // The same scene from copies the backend has never seen: nothing it kept can apply.
        Texture2D copy(1, 1);
        copy.CopyFrom(checker);
        copy.repeat = checker.repeat;
        copy.filterLinear = checker.filterLinear;
        copy.Apply();
        tiled.SetMainTexture(Ref<Texture2D>(&copy));
        std::vector<std::unique_ptr<Mesh>> clones;
        for (auto& f : world.FindAll<MeshFilter>()) {
            clones.push_back(f->mesh->Clone());
            f->mesh = clones.back().get();
        }
        EXPECT_LE(MaxDifference(after, Frame()), 1);
        for (auto& r : world.FindAll<MeshRenderer>())
            world.DestroyNow(r->sceneObject());
    }
}

TEST_F(RenderGl, EveryProgramVariantBuildsAsGlslEs) { EXPECT_NO_THROW(GlBackend(true)); }

// The same mesh with one more, degenerate face whose corners disagree: no longer flat-faced, and
// drawn exactly as before.
std::unique_ptr<Mesh> WithDegenerateFace(const Mesh& m) {
    auto out = m.Clone();
    auto v = m.vertices();
    auto n = m.normals();
    auto uv = m.uv();
    auto tris = m.triangles();
    // Read before the loop grows v: a cube of 24 vertices gets the new face 24, 25, 26.
    const int32_t first = static_cast<int32_t>(v.size());
    for (int i = 0; i < 3; ++i) {
        // All three corners are copies of vertex 0, so the face has no area and covers no pixel.
        v.push_back(v[0]);
        n.push_back(glm::normalize(Vector3(1, static_cast<float>(i), 1)));
        uv.push_back(Vector2(0));
    }
    tris.insert(tris.end(), {first, first + 1, first + 2});
    // Vertices go in before triangles, since SetTriangles refuses indices beyond the current
    // vertices.
    out->SetVertices(v);
    out->SetNormals(n);
    out->SetUV(uv);
    out->SetTriangles(tris);
    return out;
}

TEST_F(RenderGl, CheapProgramVariantsLookLikeTheGeneralOne) {
    // Flat-faced meshes, a metallic value of 0 and a low glossiness pick cheaper programs; the same
    // meshes with a degenerate face, and a metallic value just above 0, are drawn by the general one.
    auto grain = std::make_unique<Texture2D>(16, 16, Color(0.8f, 0.6f, 0.4f, 1));
    for (int32_t row = 0; row < 16; row += 4)
        grain->FillRows(row, 2, Color(0.5f, 0.35f, 0.2f, 1));
    grain->Apply();
    auto cube = MeshPrimitives::Cube(), plane = MeshPrimitives::Plane();
    auto roundedCube = WithDegenerateFace(*cube), roundedPlane = WithDegenerateFace(*plane);
    // The plane faces the half vector between the light and the camera: its highlight fills the view.
    const Vector3 toLight = -Light::Main()->transform().forward();
    const Vector3 half = glm::normalize(toLight + Vector3(0, 0, -1)), up(0, 1, 0);
    const Quaternion facing = glm::angleAxis(std::acos(glm::dot(up, half)), glm::normalize(glm::cross(up, half)));
    struct Case {
        const char* what;
        bool plane, textured;
        float gloss;
        float cheap, general; // metallic of the cheap and of the general drawing
        bool flat;            // whether the cheap drawing is of the flat-faced mesh
    };
    const Case cases[] = {
        {"flat matte cube, textured", false, true, 0.3f, 0, 0, true},
        {"flat matte plane with a sharp highlight", true, false, 0.7f, 0, 0, true},
        {"flat metallic plane", true, false, 0.85f, 1, 1, true},
        {"matte against metallic at nearly 0", true, true, 0.7f, 0, 1e-6f, false},
        // Rough: the faint highlight comes per vertex and may differ by a level or two.
        {"flat rough plane facing its highlight", true, false, 0.15f, 0, 0, true},
        {"flat rough cube, untextured", false, false, 0.15f, 0, 0, true},
        {"flat rough cube, textured", false, true, 0.2f, 0, 0, true},
    };
    Material m(Shader::Lit(), "Surface");
    auto& object = world.CreateObject("Surface");
    auto& filter = object.AddComponent<MeshFilter>();
    object.AddComponent<MeshRenderer>().SetSharedMaterial(&m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.plane) {
            object.transform().SetRotation(facing);
            object.transform().SetLocalScale(Vector3(0.3f));
        } else {
            object.transform().SetEulerAngles({25, 40, 10});
            object.transform().SetLocalScale({1.2f, 0.8f, 1});
        }
        m.SetColor({0.55f, 0.6f, 0.65f, 1});
        m.SetTexture("_MainTex", c.textured ? Ref<Texture2D>(grain.get()) : Ref<Texture2D>());
        m.SetFloat("_Glossiness", c.gloss);
        Mesh* flatMesh = c.plane ? plane.get() : cube.get();
        Mesh* rounded = c.plane ? roundedPlane.get() : roundedCube.get();
        m.SetFloat("_Metallic", c.cheap);
        filter.mesh = c.flat ? flatMesh : rounded;
        const auto cheap = Frame();
        m.SetFloat("_Metallic", c.general);
        filter.mesh = rounded;
        const auto general = Frame();
        EXPECT_LE(MaxDifference(cheap, general), 2);
        EXPECT_GT(Drawn(cheap), 1500);
    }
}

TEST_F(RenderGl, FarSmallBoxesStandInAsRectanglesThatLookLikeTheirMeshes) {
    // Boxes a few pixels across, turned every way, overlapping: drawn as ray-cast rectangles, then
    // as meshes (the same boxes with one more, degenerate face are no longer boxes).
    Material wood(Shader::Lit(), "Chip");
    wood.SetColor({0.76f, 0.58f, 0.38f, 1});
    wood.SetFloat("_Glossiness", 0.3f);
    auto box = MeshPrimitives::Cube();
    auto notBox = WithDegenerateFace(*box);
    std::vector<MeshFilter*> filters;
    for (int i = 0; i < 24; ++i) {
        auto& o = world.CreateObject("Chip");
        const auto k = static_cast<float>(i);
        o.transform().SetPosition({-1.8f + 0.15f * k, -1.5f + 0.13f * static_cast<float>(i % 5) * 2,
                                   4.0f + 0.1f * static_cast<float>(i % 7)});
        o.transform().SetEulerAngles({37 * k, 23 * k, 11 * k});
        o.transform().SetLocalScale({0.6f, 0.24f, 0.42f});
        auto& filter = o.AddComponent<MeshFilter>();
        filter.mesh = box.get();
        o.AddComponent<MeshRenderer>().SetSharedMaterial(&wood);
        filters.push_back(&filter);
    }
    // Up close the same box stays a mesh.
    auto& near = world.CreateObject("Near chip");
    near.transform().SetPosition({0, 0.4f, -2.5f});
    near.transform().SetEulerAngles({20, 30, 0});
    near.transform().SetLocalScale({0.6f, 0.24f, 0.42f});
    auto& nearFilter = near.AddComponent<MeshFilter>();
    nearFilter.mesh = box.get();
    near.AddComponent<MeshRenderer>().SetSharedMaterial(&wood);
    filters.push_back(&nearFilter);
    const auto standIns = Frame();
    EXPECT_EQ(gl->lastStandIns(), 24);
    for (MeshFilter* f : filters)
        f->mesh = notBox.get();
    const auto meshes = Frame();
    EXPECT_EQ(gl->lastStandIns(), 0);
    EXPECT_GT(Drawn(meshes), 300);
    // Same coverage and depth order: only pixels on an edge may differ by more than the light's rounding.
    int32_t differing = 0;
    for (size_t i = 0; i + 3 < meshes.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(meshes[i + c] - standIns[i + c]));
        differing += most > 8;
    }
    EXPECT_LE(differing, Drawn(meshes) / 50);
}

// The scene's size from the scale and the pixel budget; the GUI keeps the screen's.
TEST(RendererSceneScale, SceneSizeFollowsTheScaleAndThePixelBudget) {
    World world;
    Renderer renderer(world);
    EXPECT_EQ(renderer.SceneSize(540, 960), std::make_pair(540, 960)) << "drawn whole by default";
    struct Case {
        const char* what;
        float scale;
        int64_t budget;
        int32_t width, height;
        std::pair<int32_t, int32_t> scene;
    };
    constexpr int64_t Reference = int64_t{540} * 960;
    const Case cases[] = {
        {"half", 0.5f, 0, 540, 960, {270, 480}},
        {"rounded to the nearest pixel", 0.7f, 0, 541, 961, {379, 673}},
        {"a budget the screen fits in", 1, Reference, 540, 960, {540, 960}},
        {"a budget that halves a big screen", 1, Reference, 1080, 1920, {540, 960}},
        {"the budget below the scale", 0.75f, Reference, 1080, 1920, {540, 960}},
        {"the scale below the budget", 0.25f, Reference, 1080, 1920, {270, 480}},
        {"never below one pixel", 0.01f, 0, 10, 20, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.SetSceneScale(c.scale, c.budget);
        EXPECT_EQ(renderer.SceneSize(c.width, c.height), c.scene);
    }
    // The frame carries the scene's size beside the screen's.
    Input input(world);
    input.SetScreenSize(90, 160);
    world.CreateObject("Camera").AddComponent<Camera>();
    renderer.SetSceneScale(0.5f);
    const RenderFrame f = renderer.BuildFrame();
    EXPECT_EQ(std::make_pair(f.width, f.height), std::make_pair(90, 160));
    EXPECT_EQ(std::make_pair(f.sceneWidth, f.sceneHeight), std::make_pair(45, 80));
}

TEST(RendererSceneScale, ScalesOutsideTheRangeAreRefusedAndChangeNothing) {
    World world;
    Renderer renderer(world);
    renderer.SetSceneScale(0.5f, 1000);
    struct Case {
        float scale;
        int64_t budget;
    };
    const Case refused[] = {{0, 0}, {-0.5f, 0}, {1.01f, 0}, {std::nanf(""), 0}, {0.5f, -1}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.scale);
        EXPECT_THROW(renderer.SetSceneScale(c.scale, c.budget), std::out_of_range);
        EXPECT_EQ(renderer.sceneScale(), 0.5f);
        EXPECT_EQ(renderer.scenePixelBudget(), 1000);
    }
}

TEST_F(RenderGl, AScaledSceneFillsTheScreenAsTheWholeOneDoes) {
    Material red(Shader::Lit(), "Red");
    red.SetColor(Color::Red());
    Add(MeshPrimitives::Cube(), red, {0.6f, 0.9f, 0}).transform().SetEulerAngles({20, 30, 0});
    // Where the drawn pixels lie on average: a flipped or shifted scene moves it.
    auto centre = [](const std::vector<uint8_t>& px) {
        Vector2 sum(0);
        int32_t n = 0;
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * W + x) * 4];
                if (std::abs(p[0] - 128) + std::abs(p[1] - 128) + std::abs(p[2] - 128) <= 12) continue;
                sum += Vector2(static_cast<float>(x), static_cast<float>(y));
                ++n;
            }
        }
        return n > 0 ? sum / static_cast<float>(n) : Vector2(-1);
    };
    const auto whole = Frame();
    for (float scale : {0.5f, 0.75f}) { // the second remakes the target at its size
        SCOPED_TRACE(scale);
        renderer->SetSceneScale(scale);
        const auto scaled = Frame();
        ASSERT_EQ(scaled.size(), whole.size());
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(bound, 0) << "the screen stays bound for the GUI";
        // Only a band along the cube's outline may differ: its inside and the clear colour are the same.
        int32_t differing = 0;
        for (size_t i = 0; i < whole.size(); i += 4) {
            differing += std::abs(whole[i] - scaled[i]) + std::abs(whole[i + 1] - scaled[i + 1]) +
                             std::abs(whole[i + 2] - scaled[i + 2]) >
                         24;
        }
        EXPECT_GT(Drawn(scaled), Drawn(whole) * 9 / 10);
        EXPECT_LT(differing, Drawn(whole) / 3);
        EXPECT_LT(glm::length(centre(scaled) - centre(whole)), 1.0f);
        EXPECT_NEAR(Pixel(scaled, 1, 1)[1], 128, 2);
        EXPECT_NEAR(Pixel(scaled, W - 2, H - 2)[1], 128, 2);
    }
    renderer->SetSceneScale(1);
    EXPECT_EQ(MaxDifference(Frame(), whole), 0) << "whole again: drawn straight to the screen";
}

TEST_F(RenderGl, ABlobLeavingOutWhatItsBoxHidesLooksTheSame) {
    auto& cam = *world.FindFirst<Camera>();
    cam.transform().SetPosition({0, 3, -4});
    cam.transform().SetEulerAngles({35, 0, 0});
    Material floor(Shader::Lit(), "Floor"), wood(Shader::Lit(), "Wood");
    floor.SetColor({0.9f, 0.88f, 0.82f, 1});
    wood.SetColor({0.76f, 0.58f, 0.38f, 1});
    Add(MeshPrimitives::Cube(), floor, {0, -1, 0}).transform().SetLocalScale({8, 0.2f, 8});
    auto& box = Add(MeshPrimitives::Cube(), wood, {0, -0.35f, 0.5f});
    box.transform().SetLocalScale({1.5f, 0.5f, 1.5f});
    box.castShadows = true;
    const RenderFrame f = renderer->BuildFrame();
    ASSERT_EQ(f.blobs.size(), 1u);
    ASSERT_LT(f.blobs[0].holeMin.x, f.blobs[0].holeMax.x) << "a box 0.3 over the floor: its blob has a hole";
    const auto holed = Frame();
    // The same box with one more, degenerate face is no longer a box, and its blob is drawn whole.
    box.GetComponent<MeshFilter>()->mesh = meshes.emplace_back(WithDegenerateFace(*meshes.back())).get();
    EXPECT_EQ(renderer->BuildFrame().blobs[0].holeMin, renderer->BuildFrame().blobs[0].holeMax);
    const auto whole = Frame();
    EXPECT_LE(MaxDifference(holed, whole), 1);
    box.castShadows = false;
    const auto unshaded = Frame();
    int32_t shaded = 0;
    for (size_t i = 0; i < whole.size(); i += 4)
        shaded += whole[i] + 8 < unshaded[i];
    EXPECT_GT(shaded, 300) << "the blob shows around the box";
}

} // namespace
