// The game's content: wood grain textures, their copies on disk, the authored materials that name them, and
// the authored strings the HUD's fonts must draw.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/content/BeltTexture.h"
#include "game/content/WoodGrain.h"
#include "game/content/WoodMeshes.h"
#include "game/content/WoodTextureCache.h"
#include "game/content/WoodTexturePrefetch.h"
#include "game/content/WoodTextures.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/MeshShape.h"
#include "platform/render/RenderAssets.h"
#include "platform/services/AppPaths.h"
#include "platform/ui/GuiFonts.h"
#include "tests/common/DeadPid.h"
#include "tests/common/MeshChecks.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Reads one row of pixels, y = 64, so the samples run across the rings. The mean red must lie
// within 0.12 of the species' tint, and the gap between the darkest and lightest sample must
// exceed 0.12, so a flat fill in the right colour fails too.
TEST(WoodContent, GrainIsTintedPerSpeciesAndShowsRings) {
    for (WoodKind species : {WoodKind::Pine, WoodKind::Oak, WoodKind::Walnut}) {
        auto t = WoodGrain::Generate(species, 128);
        const Color tint = WoodGrain::Tint(species);
        // lo starts above and hi at the bottom of the colour range, so the first pixel replaces lo
        // and the extremes come from the samples alone.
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

// 64-bit FNV-1a of a texture's RGBA bytes.
uint64_t Fingerprint(const Texture2D& t) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < static_cast<size_t>(t.width()) * t.height() * 4; ++i)
        h = (h ^ t.data()[i]) * 1099511628211ull;
    return h;
}

// The grain as it has always been made. A change that alters it must bump WoodGrain::Version, so
// copies kept on disk are made again, and then update these.
TEST(WoodContent, GrainKeepsItsFingerprint) {
    struct Case {
        WoodKind species;
        uint64_t fingerprint;
    };
    // The values belong to a 64 pixel texture made with seed 1. Another size or seed gives other
    // bytes, so neither can change here without new values.
    for (const Case c : {Case{WoodKind::Pine, 0x7efdb900f9131a17ull}, Case{WoodKind::Oak, 0x0ace269bdf981f52ull},
                         Case{WoodKind::Walnut, 0x538eb1ec6906112eull}}) {
        EXPECT_EQ(Fingerprint(*WoodGrain::Generate(c.species, 64, 1)), c.fingerprint) << WoodGrain::Name(c.species);
    }
}

// The belt as it has always looked, at the size the game makes it.
TEST(WoodContent, BeltKeepsItsFingerprint) {
    auto t = BeltTexture::Generate();
    // The fingerprint hashes bytes without their dimensions, so the width needs its own check: the
    // same bytes laid out in rows of another length would hash alike.
    EXPECT_EQ(t->width(), 256);
    EXPECT_EQ(Fingerprint(*t), 0x1f5ad3ee152458eaull);
}

// The sizes are compared first, and && stops there on a mismatch, so memcmp never runs past the
// end of a smaller texture. Only size and pixels count; names are left out.
bool SamePixels(const Texture2D& a, const Texture2D& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.width()) * a.height() * 4) == 0;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WoodContent, CachedGrainIsTheGeneratorsOwnAndKeyedByItsParameters) {
    ScratchDir dir;
    struct Case {
        WoodKind species;
        int32_t size;
        uint32_t seed;
    };
    // The cases share one folder and each differs from the first oak in a single parameter:
    // species, seed 2 against 1, or size 32 against 48. If the key left one of them out, a later
    // case would find an earlier case's file and report File where Generated is expected.
    const Case cases[] = {
        {WoodKind::Pine, 48, 1}, {WoodKind::Oak, 48, 1}, {WoodKind::Oak, 48, 2}, {WoodKind::Oak, 32, 1}};
    for (const Case& c : cases) {
        const std::string label =
            std::string(WoodGrain::Name(c.species)) + " " + std::to_string(c.size) + " seed " + std::to_string(c.seed);
        auto generated = WoodGrain::Generate(c.species, c.size, c.seed);
        WoodTextureCache first(dir.Path());
        auto made = first.Load(c.species, c.size, c.seed);
        EXPECT_EQ(first.lastSource(), WoodTextureCache::Source::Generated) << label;
        // A second object over the same folder starts with nothing loaded, so its answer has to
        // come from what the first one wrote.
        WoodTextureCache second(dir.Path()); // as the next start would
        auto read = second.Load(c.species, c.size, c.seed);
        EXPECT_EQ(second.lastSource(), WoodTextureCache::Source::File) << label;
        EXPECT_TRUE(SamePixels(*made, *generated)) << label;
        EXPECT_TRUE(SamePixels(*read, *generated)) << label;
        // SamePixels does not look at names, so this checks separately that a texture read from
        // disk carries the generator's name.
        EXPECT_EQ(read->name(), generated->name()) << label;
    }
    // One file per key and no temporary files left behind.
    EXPECT_EQ(FilesIn(dir.Path()).size(), std::size(cases));
}

TEST(WoodContent, PrefetchedGrainIsTheGeneratorsOwnAndHandedOutOnce) {
    ScratchDir dir;
    // Any number of workers, made afresh and then read back by the next start ("warm").
    struct Case {
        const char* label;
        int32_t workers;
        const char* folder;
    };
    for (const Case c :
         {Case{"one worker", 1, "a"}, Case{"two workers", 2, "b"}, Case{"the default", 0, "c"}, Case{"warm", 2, "c"}}) {
        const fs::path folder = dir.Path() / c.folder;
        AppPaths::SetCacheDirOverride(folder);
        {
            WoodTexturePrefetch prefetch(48, 1, c.workers);
            EXPECT_FALSE(WoodTexturePrefetch::Take(WoodKind::Oak, folder / "other", 48, 1)) << "another folder";
            EXPECT_FALSE(WoodTexturePrefetch::Take(WoodKind::Oak, folder, 48, 2)) << "another seed";
            for (WoodKind species : {WoodKind::Walnut, WoodKind::Pine, WoodKind::Oak}) {
                const auto pixels = WoodTexturePrefetch::Take(species, folder, 48, 1);
                ASSERT_TRUE(pixels) << WoodGrain::Name(species) << ", " << c.label;
                EXPECT_TRUE(SamePixels(*WoodGrain::Wrap(species, 48, *pixels), *WoodGrain::Generate(species, 48, 1)))
                    << WoodGrain::Name(species) << ", " << c.label;
                EXPECT_FALSE(WoodTexturePrefetch::Take(species, folder, 48, 1)) << "taken already, " << c.label;
            }
        }
        EXPECT_FALSE(WoodTexturePrefetch::Take(WoodKind::Pine, folder, 48, 1)) << "none runs any more";
        EXPECT_EQ(FilesIn(folder).size(), 3u) << "each kept for the next start, " << c.label;
    }
    AppPaths::SetCacheDirOverride({});
}

// Changes a single bit of one byte, for example 0x61 to 0x71, so the byte is sure to differ while
// the file keeps its length.
void FlipByte(const fs::path& file, std::streamoff at) {
    // Opening for both reading and writing keeps the existing contents; output alone would empty
    // the file first.
    std::fstream io(file, std::ios::in | std::ios::out | std::ios::binary);
    io.seekg(at);
    const int c = io.get();
    // Reading moved the position on by one, so it is set back to overwrite the same byte. A file
    // stream also needs a seek between a read and a write.
    io.seekp(at);
    io.put(static_cast<char>(c ^ 0x10));
}

TEST(WoodContent, DamagedCacheFilesAreIgnoredAndMadeAgain) {
    ScratchDir dir;
    WoodTextureCache cache(dir.Path());
    const fs::path file = cache.FileOf(WoodKind::Walnut, 32, 1);
    auto generated = WoodGrain::Generate(WoodKind::Walnut, 32, 1);
    struct Damage {
        const char* label;
        void (*apply)(const fs::path&);
    };
    const Damage damages[] = {
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
        {"one byte longer", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << 'x'; }},
        {"empty", [](const fs::path& f) { std::ofstream(f, std::ios::trunc); }},
        {"a pixel changed", [](const fs::path& f) { FlipByte(f, static_cast<std::streamoff>(fs::file_size(f)) - 7); }},
        {"the header's seed changed", [](const fs::path& f) { FlipByte(f, 24); }},
        {"another file's bytes",
         [](const fs::path& f) {
             std::ofstream out(f, std::ios::trunc | std::ios::binary);
             out << std::string(static_cast<size_t>(48 + 32 * 32 * 4), 'w');
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.label);
        cache.Load(WoodKind::Walnut, 32, 1);
        ASSERT_TRUE(fs::exists(file));
        d.apply(file);
        Log::Clear();
        auto again = cache.Load(WoodKind::Walnut, 32, 1);
        EXPECT_EQ(cache.lastSource(), WoodTextureCache::Source::Generated);
        EXPECT_TRUE(SamePixels(*again, *generated));
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, file.string()));
        cache.Load(WoodKind::Walnut, 32, 1);
        EXPECT_EQ(cache.lastSource(), WoodTextureCache::Source::File) << "the file was written afresh";
    }
    EXPECT_EQ(FilesIn(dir.Path()).size(), 1u);
}

TEST(WoodContent, WritingTheCacheRemovesTheTemporariesOfKilledWritersOnly) {
    ScratchDir dir;
    WoodTextureCache cache(dir.Path());
    const std::string file = cache.FileOf(WoodKind::Pine, 16, 1).filename().string();
    const std::string other = cache.FileOf(WoodKind::Oak, 16, 1).filename().string();
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getpid());
    struct Temporary {
        std::string name;
        bool kept;
    };
    const Temporary temporaries[] = {
        {file + ".tmp-" + dead + "-0", false},
        {other + ".tmp-" + dead + "-3", false}, // another texture's, left by a start killed while writing it
        {file + ".tmp-" + live + "-8", true},   // perhaps being written by a prefetch worker
        {"fonts.bin.tmp-" + dead + "-0", true}, // not the cache's
    };
    for (const Temporary& t : temporaries)
        std::ofstream(dir / t.name) << "half a texture";
    cache.Load(WoodKind::Pine, 16, 1);
    ASSERT_EQ(cache.lastSource(), WoodTextureCache::Source::Generated);
    for (const Temporary& t : temporaries)
        EXPECT_EQ(fs::exists(dir / t.name), t.kept) << t.name;
}

TEST(WoodContent, AnUnwritableCacheFolderStillGivesTheGrain) {
    ScratchDir dir;
    std::ofstream(dir / "a-file") << "x";
    // The path runs through a regular file, so no folder can be made there whatever rights the
    // user running the test has.
    WoodTextureCache cache(dir / "a-file" / "below");
    Log::Clear();
    auto t = cache.Load(WoodKind::Pine, 16, 1);
    EXPECT_TRUE(SamePixels(*t, *WoodGrain::Generate(WoodKind::Pine, 16, 1)));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "not kept"));
}

// A spray throws hundreds of paint flecks a few pixels across: each colour's fleck must be a box (a far
// one then draws as one rectangle, not a mesh) about as big across as the chip it replaced.
TEST(WoodContent, PaintFlecksAreBoxesOfTheChipsArea) {
    const Bounds chip = WoodMeshes::Make("generated/chip")->bounds();
    int32_t count = 0;
    for (auto& entry : fs::directory_iterator(AssetPaths::Resolve("templates"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("chip-paint-", 0) != 0) continue;
        SCOPED_TRACE(name);
        ++count;
        std::ifstream in(entry.path());
        const nlohmann::json t = nlohmann::json::parse(in);
        std::string mesh;
        for (const auto& c : t.at("objects").at(0).at("components")) {
            if (c.at("type") == "MeshFilter") mesh = c.at("fields").at("mesh").at("asset");
        }
        auto fleck = WoodMeshes::Make(mesh);
        ASSERT_TRUE(fleck) << mesh;
        EXPECT_TRUE(MeshShape::FacesAreFlat(*fleck) && MeshShape::IsOwnBoundsBox(*fleck)) << mesh;
        const Vector3 size = fleck->bounds().size();
        EXPECT_NEAR(size.x * size.y, 0.66f, 0.03f) << "the chip's outline covers 0.66 square units";
        EXPECT_NEAR(size.z, chip.size().z, 1e-5f);
    }
    EXPECT_EQ(count, 4);
}

TEST(WoodContent, EveryAuthoredMaterialLoadsOnceTheWoodTexturesAreRegistered) {
    ScratchDir cacheDir;
    AppPaths::SetCacheDirOverride(cacheDir.Path());
    // The materials name textures such as "generated/wood-oak", so these must be registered before
    // the first material is loaded. The cache folder is overridden earlier still, so the textures
    // are kept in the scratch folder.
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
    // An empty folder would let the loop pass without having checked anything.
    EXPECT_GT(count, 0);
    Ref<Texture2D> oak = assets.LoadTexture("generated/wood-oak");
    EXPECT_EQ(oak->width(), WoodTextures::Size);
    // The material must hold the very texture that loading by name returned, not a second copy
    // with equal pixels.
    EXPECT_EQ(assets.LoadMaterial("materials/wood-oak.material.json")->mainTexture(), oak);
    EXPECT_TRUE(SamePixels(*oak, *WoodGrain::Generate(WoodKind::Oak, WoodTextures::Size)));
    EXPECT_TRUE(fs::exists(WoodTextureCache(cacheDir.Path()).FileOf(WoodKind::Oak, WoodTextures::Size, 1)))
        << "kept in the app's cache folder for the next start";
    AppPaths::SetCacheDirOverride({});
}

} // namespace

namespace {

// Every shape the game makes can be cut and capped (closed, wound outwards), keeps its uv in range with v
// rising with the height (so a painted band is a band of heights), and loads by its path.
TEST(WoodContent, EveryShapeIsClosedOutwardWithVUpItsHeightAndLoadsByPath) {
    WoodMeshes::Register();
    World world;
    // Keeps the loop from passing on an empty list.
    ASSERT_FALSE(WoodMeshes::Names().empty());
    for (const std::string& path : WoodMeshes::Names()) {
        SCOPED_TRACE(path);
        auto mesh = WoodMeshes::Make(path);
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(MeshChecks::Closed(*mesh));
        // The sign tells the winding: triangles facing outwards give a positive volume, inwards a
        // negative one. It means something only for a closed mesh, which the line before checks.
        EXPECT_GT(MeshChecks::SignedVolume(*mesh), 0);
        EXPECT_TRUE(MeshChecks::NormalsFollowFaces(*mesh));
        EXPECT_TRUE(MeshChecks::VFollowsHeight(*mesh));
        Ref<Mesh> loaded = RenderAssets::Of(world).LoadMesh(path);
        ASSERT_TRUE(loaded);
        // The mesh loaded by path is matched with the one made directly by its vertex count.
        EXPECT_EQ(loaded->vertexCount(), mesh->vertexCount());
    }
    // An unknown path gives an empty result rather than an exception.
    EXPECT_FALSE(WoodMeshes::Make("generated/teapot"));
}

// Workpieces replace the unit cube under the same transform; figures and forms stand on their holder's origin.
TEST(WoodContent, ShapesKeepTheirFrames) {
    // The bounds must run from -0.5 to 0.5 on all three axes, so a hole or groove may remove
    // material but may not shorten the piece, and one transform fits them all.
    for (const char* path : {"generated/plank", "generated/plank-holed", "generated/post-grooved"}) {
        const Bounds b = WoodMeshes::Make(path)->bounds();
        EXPECT_NEAR(glm::length(b.min - Vector3(-0.5f)), 0, 1e-5f) << path;
        EXPECT_NEAR(glm::length(b.max - Vector3(0.5f)), 0, 1e-5f) << path;
    }
    // These stand with their lowest point at y = 0 instead of being centred, so a holder places
    // them by its own origin without an offset.
    for (const char* path : {"generated/figure-pawn", "generated/figure-vase", "generated/figure-candle-holder",
                             "generated/figure-bowl", "generated/form-rounded-block", "generated/form-spindle"}) {
        const Bounds b = WoodMeshes::Make(path)->bounds();
        EXPECT_NEAR(b.min.y, 0, 1e-5f) << path;
        EXPECT_LT(b.max.y, 0.95f) << path << " must stay shorter than a workpiece";
        EXPECT_LT(b.size().x, 0.65f) << path << " must fit its holder";
    }
}

} // namespace

namespace {

// The characters of valid UTF-8 text (the JSON parser has checked it).
std::vector<char32_t> CodepointsOf(const std::string& s) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

void CollectUndrawable(const nlohmann::json& j, const std::string& where, std::vector<std::string>& bad) {
    if (j.is_string()) {
        for (char32_t cp : CodepointsOf(j.get<std::string>())) {
            if (GuiFonts::Draws(cp)) continue;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            bad.push_back(where + " holds " + code);
        }
    } else if (j.is_object()) {
        for (auto& [key, value] : j.items())
            CollectUndrawable(value, where + "/" + key, bad);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            CollectUndrawable(j[i], where + "/" + std::to_string(i), bad);
    }
}

// Any authored string may reach the HUD (labels, goals, hints, level names), and the GUI's fonts hold only
// the characters GuiFonts draws; the browser build ships nothing else of them.
TEST(WoodContent, EveryAuthoredStringIsDrawnByTheGuiFonts) {
    EXPECT_TRUE(GuiFonts::Draws(U'A'));
    EXPECT_TRUE(GuiFonts::Draws(U'\n'));
    EXPECT_TRUE(GuiFonts::Draws(U'\u00e9')); // Latin-1
    EXPECT_FALSE(GuiFonts::Draws(U'\u2192'));
    EXPECT_FALSE(GuiFonts::Draws(U'\t'));

    std::vector<std::string> bad;
    CollectUndrawable(nlohmann::json{{"text", "Level 1 \u2192 2"}}, "fixture", bad);
    EXPECT_EQ(bad, std::vector<std::string>{"fixture/text holds U+2192"});

    bad.clear();
    int32_t files = 0;
    for (auto& entry : fs::recursive_directory_iterator(AssetPaths::Root())) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        CollectUndrawable(nlohmann::json::parse(in), fs::relative(entry.path(), AssetPaths::Root()).string(), bad);
        ++files;
    }
    EXPECT_GT(files, 20);
    EXPECT_EQ(bad, std::vector<std::string>{});
}

} // namespace
