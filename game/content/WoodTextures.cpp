#include "game/content/WoodTextures.h"

#include <string>

#include "game/content/WoodGrain.h"
#include "platform/render/RenderAssets.h"

void WoodTextures::Register() {
    for (WoodSpecies species : {WoodSpecies::Pine, WoodSpecies::Oak, WoodSpecies::Walnut}) {
        Engine::RenderAssets::RegisterTextureGenerator(std::string("generated/wood-") + WoodGrain::Name(species),
                                                       [species] { return WoodGrain::Generate(species, Size); });
    }
}
