// The game's content: wood grain textures and the authored materials that name them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/content/WoodGrain.h"
#include "game/content/WoodTextures.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/render/RenderAssets.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

TEST(WoodContent, GrainIsTintedPerSpeciesAndShowsRings) {
    for (WoodSpecies species : {WoodSpecies::Pine, WoodSpecies::Oak, WoodSpecies::Walnut}) {
        auto t = WoodGrain::Generate(species, 128);
        const Color tint = WoodGrain::Tint(species);
        float mean = 0, lo = 10, hi = 0;
        for (int32_t x = 0; x < 128; ++x) {
            const Color c = t->GetPixel(x, 64);
            mean += c.r / 128;
            lo = std::min(lo, c.r);
            hi = std::max(hi, c.r);
        }
        EXPECT_NEAR(mean, tint.r, 0.12f) << WoodGrain::Name(species);
        EXPECT_GT(hi - lo, 0.12f) << "rings across the grain must be visible";
    }
}

TEST(WoodContent, EveryAuthoredMaterialLoadsOnceTheWoodTexturesAreRegistered) {
    WoodTextures::Register();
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
    Ref<Texture2D> oak = assets.LoadTexture("generated/wood-oak");
    EXPECT_EQ(oak->width(), WoodTextures::Size);
    EXPECT_EQ(assets.LoadMaterial("materials/wood-oak.material.json")->mainTexture(), oak);
}

} // namespace
