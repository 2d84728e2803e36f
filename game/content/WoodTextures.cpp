#include "game/content/WoodTextures.h"

#include <memory>
#include <string>
#include <utility>

#include "game/content/WoodGrain.h"
#include "game/content/WoodTextureCache.h"
#include "game/content/WoodTexturePrefetch.h"
#include "platform/core/Log.h"
#include "platform/render/RenderAssets.h"
#include "platform/services/AppPaths.h"

namespace {

// The start-up prefetch's pixels, else the cache folder's copy, else generated; one World's RenderAssets then
// keeps it across scene loads. The texture object is made here, on the caller's thread, in the same order as ever.
std::unique_ptr<Engine::Texture2D> Make(WoodKind species) {
    constexpr int32_t Size = WoodTextures::Size;
    constexpr uint32_t Seed = WoodTextures::Seed;
    try {
        const auto folder = Engine::AppPaths::CacheDir();
        if (auto pixels = WoodTexturePrefetch::Take(species, folder, Size, Seed))
            return WoodGrain::Wrap(species, Size, std::move(*pixels));
        return WoodTextureCache(folder).Load(species, Size, Seed);
    } catch (const std::exception& e) {
        Engine::Log::Warning(std::string("wood grain cache unavailable (") + e.what() + "); generating wood-" +
                             WoodGrain::Name(species));
        return WoodGrain::Generate(species, Size, Seed);
    }
}

} // namespace

void WoodTextures::Register() {
    for (WoodKind species : {WoodKind::Pine, WoodKind::Oak, WoodKind::Walnut}) {
        Engine::RenderAssets::RegisterTextureGenerator(std::string("generated/wood-") + WoodGrain::Name(species),
                                                       [species] { return Make(species); });
    }
}
