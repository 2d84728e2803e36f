#include "game/content/WoodTextures.h"

#include <memory>
#include <string>

#include "game/content/WoodGrain.h"
#include "game/content/WoodTextureCache.h"
#include "platform/core/Log.h"
#include "platform/render/RenderAssets.h"
#include "platform/services/AppPaths.h"

namespace {

constexpr uint32_t Seed = 1;

// The cache folder's copy, else generated; one World's RenderAssets then keeps it across scene loads.
std::unique_ptr<Engine::Texture2D> Make(WoodKind species) {
    try {
        return WoodTextureCache(Engine::AppPaths::CacheDir()).Load(species, WoodTextures::Size, Seed);
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("wood grain cache unavailable (") + e.what() + "); generating wood-" +
                             WoodGrain::Name(species));
        return WoodGrain::Generate(species, WoodTextures::Size, Seed);
    }
}

} // namespace

void WoodTextures::Register() {
    for (WoodKind species : {WoodKind::Pine, WoodKind::Oak, WoodKind::Walnut}) {
        Engine::RenderAssets::RegisterTextureGenerator(std::string("generated/wood-") + WoodGrain::Name(species),
                                                       [species] { return Make(species); });
    }
}
