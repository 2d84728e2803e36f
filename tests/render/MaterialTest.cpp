/*
 * Checks how a material keeps its properties and how a renderer comes to own a copy. Values are
 * written by name or id and read back, with the shader supplying the rest. A renderer starts on a
 * shared material, and its first material() call swaps in a private copy.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

using namespace Engine;

namespace {

TEST(RenderMaterial, PropertiesByNameAndIdAreOneAndHasPropertyFollowsTheShader) {
    Material m(Shader::Lit());
    const int32_t metallic = Shader::PropertyToID("_Metallic");
    EXPECT_EQ(metallic, Shader::PropertyToID("_Metallic"));
    EXPECT_NE(metallic, Shader::PropertyToID("_Glossiness"));

    m.SetFloat(metallic, 0.8f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Metallic"), 0.8f);
    m.SetColor("_BaseColor", Color::Red());
    EXPECT_EQ(m.color(), Color::Red()) << "_BaseColor and _Color are one colour";

    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_Wobble"));
    // Setting a name the shader lacks adds it to this material.
    m.SetFloat("_Wobble", 1);
    EXPECT_TRUE(m.HasProperty("_Wobble"));
    // A new material, because m already stores its own _Metallic value.
    EXPECT_FALSE(Material(Shader::Unlit()).HasProperty("_Metallic"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f) << "unset properties read as the shader default";
}

TEST(RenderMaterial, RendererMaterialIsItsOwnInstanceMadeOnceAndGoneWithTheRenderer) {
    World world;
    Material shared(Shader::Lit(), "Wood");
    shared.SetColor(Color::White());
    auto& obj = world.CreateObject("Piece");
    auto& renderer = obj.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(&shared);

    // More than a read: sharedMaterial() returns the copy from here on.
    Material& own = renderer.material();
    own.SetColor(Color::Red());
    EXPECT_NE(&own, &shared);
    EXPECT_EQ(shared.color(), Color::White()) << "the shared material is untouched";
    EXPECT_EQ(&renderer.material(), &own) << "later calls return the same instance";
    EXPECT_EQ(renderer.sharedMaterial().Get(), &own);
    EXPECT_EQ(own.name(), "Wood (Instance)");

    auto& other = world.CreateObject("Other").AddComponent<MeshRenderer>();
    other.SetSharedMaterial(&shared);
    EXPECT_EQ(other.sharedMaterial().Get(), &shared);

    // Taken before the destruction, since own dangles afterwards while the Ref turns false.
    Ref<Material> instance(&own);
    world.DestroyNow(obj);
    EXPECT_FALSE(instance) << "the instance goes with its renderer";
    EXPECT_FALSE(shared.IsDestroyed());
}

} // namespace
