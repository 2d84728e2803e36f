/*
 * Runs the renderer helpers against real materials, meshes and renderers, then reads the result
 * back from those objects. Two plain tests cover colours and material slots, the second also
 * reading the engine log for rejected indices. The blend-shape tests share a fixture that builds a
 * mesh and a skinned renderer anew for each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "corekit/extensions/RendererExtensions.h"
#include "platform/core/World.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"

using namespace Engine;
using CoreKit::RendererExtensions;

namespace {

TEST(CoreKitRenderers, ColoursGoToTheMainColourOrOnlyToPropertiesThatExist) {
    const Color teal{0, 0.5f, 0.5f, 1};
    Material lit(Shader::Lit()), unlit(Shader::Unlit());
    RendererExtensions::SetColor(lit, teal);
    RendererExtensions::SetColor(unlit, teal);
    EXPECT_EQ(lit.GetColor("_BaseColor"), teal);
    EXPECT_EQ(unlit.GetColor("_Color"), teal);

    RendererExtensions::SetColor(lit, "_EmissionColor", teal);
    EXPECT_EQ(lit.GetColor("_EmissionColor"), teal);
    // This overload takes a property ID instead of a name. Writing to a property the shader lacks
    // must not create it, as the HasProperty checks below confirm.
    RendererExtensions::SetColor(unlit, Shader::PropertyToID("_EmissionColor"), teal);
    RendererExtensions::SetColor(lit, "_Tint", teal);
    EXPECT_FALSE(unlit.HasProperty("_EmissionColor"));
    EXPECT_FALSE(lit.HasProperty("_Tint"));
}

TEST(CoreKitRenderers, ChangeMaterialReplacesOneOwnInstanceOrLogsTheIndex) {
    World world;
    Material oak(Shader::Lit(), "Oak"), pine(Shader::Lit(), "Pine"), metal(Shader::Lit(), "Metal");
    auto& renderer = world.CreateObject("piece").AddComponent<MeshRenderer>();
    renderer.sharedMaterials = {Ref<Material>(oak), Ref<Material>(pine)};

    Log::Clear();
    RendererExtensions::ChangeMaterial(renderer, metal);
    ASSERT_EQ(renderer.sharedMaterials.size(), 2u);
    // Addresses are compared because slot 0 must hold the passed material itself, not an instance
    // of it.
    EXPECT_EQ(renderer.sharedMaterials[0].Get(), &metal);
    EXPECT_EQ(renderer.sharedMaterials[1]->name(), "Pine (Instance)") << "the list assigned back holds own instances";
    EXPECT_TRUE(Log::Entries().empty());

    // Two slots exist, so 2 is just past the end and -1 just below the start.
    for (int32_t index : {2, -1}) {
        Log::Clear();
        // materials() can itself replace entries with own instances, so it is read before the
        // rejected call; the comparison below then shows whether that call altered the slots.
        const auto before = renderer.materials();
        RendererExtensions::ChangeMaterial(renderer, oak, index);
        ASSERT_EQ(Log::Entries().size(), 1u) << index;
        EXPECT_EQ(Log::Entries()[0].level, LogLevel::Error);
        EXPECT_EQ(Log::Entries()[0].message, "Renderer doesn't have a material at " + std::to_string(index));
        EXPECT_EQ(renderer.sharedMaterials, before) << index;
    }
    RendererExtensions::ChangeMaterial(renderer, oak, 1);
    EXPECT_EQ(renderer.sharedMaterials[1].Get(), &oak);
}

// Fixture whose mesh has shapes 0 "Smile", 1 "Blink" and 2 "Smile", so one name is ambiguous and
// the other is not.
class CoreKitBlendShapes : public ::testing::Test {
protected:
    void SetUp() override {
        mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh.SetTriangles({0, 1, 2});
        for (const char* name : {"Smile", "Blink", "Smile"})
            mesh.AddBlendShape({name, std::vector<Vector3>(3, Vector3(0, 0, 1)), {}});
        renderer.sharedMesh = Ref<Mesh>(mesh);
    }
    // Must stay above renderer: members are initialised in declaration order, and renderer's
    // initialiser creates its object in this world.
    World world;
    Mesh mesh{"face"};
    SkinnedMeshRenderer& renderer = world.CreateObject("face").AddComponent<SkinnedMeshRenderer>();
};

TEST_F(CoreKitBlendShapes, ByIndexClampsAndByNameDoesNot) {
    Ref<SkinnedMeshRenderer> r(renderer);
    // By index the weight is held to 0..100: 150 is stored as 100 and -5 as 0.
    RendererExtensions::SetBlendShapeWeight(r, 1, 150);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, 1), 100);
    RendererExtensions::SetBlendShapeWeight(r, 1, -5);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, "Blink"), 0);
    // By name the value is stored unclamped, and reading shape 1 by index returns the same 150, so
    // the getter does not clamp either.
    RendererExtensions::SetBlendShapeWeight(r, "Blink", 150);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, 1), 150);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, "Blink"), 150);

    // The first of two shapes with one name.
    int32_t index = -7;
    RendererExtensions::GetBlendShapeIndex(renderer, "Smile", index);
    EXPECT_EQ(index, 0);
    RendererExtensions::SetBlendShapeWeight(r, "Smile", 40);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, 0), 40);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, 2), 0);
}

TEST_F(CoreKitBlendShapes, MissesDoNothingAndReadZero) {
    Ref<SkinnedMeshRenderer> r(renderer);
    RendererExtensions::SetBlendShapeWeight(r, 0, 30);
    int32_t index = 0;
    // index held 0, a valid shape, so the -1 below must have been written by the failed lookup.
    RendererExtensions::GetBlendShapeIndex(renderer, "smile", index);
    EXPECT_EQ(index, -1) << "names match with their letter case";
    RendererExtensions::SetBlendShapeWeight(r, "smile", 90);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, "smile"), 0);
    for (int32_t outside : {-1, 3}) {
        RendererExtensions::SetBlendShapeWeight(r, outside, 90);
        EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(r, outside), 0);
    }
    // The list has one entry although the mesh has three shapes: writing shape 0 sized it to 1,
    // and the misses did not lengthen it.
    EXPECT_EQ(renderer.blendShapeWeights, (std::vector<float>{30})) << "no other weight was written";

    // Without a mesh there are no blend shapes.
    auto& bare = world.CreateObject("bare").AddComponent<SkinnedMeshRenderer>();
    RendererExtensions::SetBlendShapeWeight(Ref<SkinnedMeshRenderer>(bare), 0, 10);
    RendererExtensions::GetBlendShapeIndex(bare, "Smile", index);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(bare.blendShapeWeights.empty());

    // A missing or destroyed renderer.
    world.DestroyNow(renderer);
    // r was taken while the renderer lived and now refers to a destroyed one; the second Ref never
    // had a target.
    for (const Ref<SkinnedMeshRenderer>& gone : {r, Ref<SkinnedMeshRenderer>()}) {
        EXPECT_NO_THROW(RendererExtensions::SetBlendShapeWeight(gone, 0, 10));
        EXPECT_NO_THROW(RendererExtensions::SetBlendShapeWeight(gone, "Smile", 10));
        EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(gone, 0), 0);
        EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(gone, "Smile"), 0);
    }
}

} // namespace
