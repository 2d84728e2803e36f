// The shipped workpiece, figure, form, chip and station templates carry what the stations and the table
// read from them: a piece the paint station can hit, figures standing on their holder's origin, chips that
// go by themselves, nozzles and effects under their expected names, a shaper clip that fires its event.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/line/Wood.h"
#include "platform/anim/Animator.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetPaths.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Lifetime.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A piece: its own mesh, material, collider and Wood on one object.
void ExpectPiece(const SceneObject& piece) {
    ASSERT_TRUE(piece.GetComponent<Wood>()) << piece.name();
    ASSERT_TRUE(piece.GetComponent<MeshFilter>() && piece.GetComponent<MeshFilter>()->mesh) << piece.name();
    ASSERT_TRUE(piece.GetComponent<MeshRenderer>()) << piece.name();
    EXPECT_FALSE(piece.GetComponent<MeshRenderer>()->sharedMaterials.empty()) << piece.name();
    EXPECT_TRUE(piece.GetComponent<Collider>()) << piece.name();
    EXPECT_EQ(piece.tag(), "Player") << piece.name();
    if (piece.GetComponent<Wood>()->painting) {
        EXPECT_EQ(piece.layer(), Physics::PaintableLayer)
            << piece.name() << ": the nozzles' rays look on this layer only";
        EXPECT_TRUE(piece.GetComponent<MeshCollider>())
            << piece.name() << ": only a mesh collider reports the hit's uv";
    }
}

// Ties a file name prefix to the check for that kind of template. The check receives the root
// object of the loaded template.
struct Rule {
    const char* prefix;
    std::function<void(const SceneObject& root)> check;
};

TEST(ModelTemplates, EachKindCarriesWhatItsReadersExpect) {
    const ScratchDir dataDir{"woodline-models"};
    AppSettings settings;
    settings.dataDir = dataDir.String();
    {
        Application app(settings);
        const std::vector<Rule> rules = {
            {"workpiece-",
             [](const SceneObject& root) {
                 ASSERT_EQ(root.transform().childCount(), 1u) << "a holder with its piece";
                 ExpectPiece(root.transform().GetChild(0).sceneObject());
             }},
            {"figure-",
             [](const SceneObject& root) {
                 ExpectPiece(root);
                 EXPECT_FALSE(root.GetComponent<Wood>()->painting)
                     << "the measuring trigger measures pieces that are not painted";
                 const Bounds b = root.GetComponent<MeshFilter>()->mesh->bounds();
                 EXPECT_NEAR(b.min.y, 0, 1e-4f) << "stands on its holder's origin";
                 EXPECT_LT(b.size().y, 1) << "a carved height of 1 would score as never measured";
             }},
            {"timber-",
             [](const SceneObject& root) {
                 ExpectPiece(root);
                 EXPECT_NEAR(root.GetComponent<MeshFilter>()->mesh->bounds().min.y, 0, 1e-4f);
             }},
            {"chip-",
             [](const SceneObject& root) {
                 EXPECT_TRUE(root.GetComponent<Rigidbody>());
                 EXPECT_TRUE(root.GetComponent<Collider>());
                 ASSERT_TRUE(root.GetComponent<Lifetime>()) << "the stations never remove chips";
                 // Long enough to fall from a piece through the belt (about half a second), short
                 // enough that the thousands a paint station throws do not pile up in the simulation.
                 EXPECT_GE(root.GetComponent<Lifetime>()->seconds, 0.5f);
                 EXPECT_LE(root.GetComponent<Lifetime>()->seconds, 2);
                 EXPECT_EQ(root.layer(), Physics::NoQueriesLayer);
             }},
            {"station-painter",
             [](const SceneObject& root) {
                 for (const char* name : {"Nozzle 1", "Nozzle 2", "Nozzle 3"}) {
                     Transform* nozzle = root.transform().Find(name);
                     ASSERT_TRUE(nozzle) << name;
                     EXPECT_TRUE(nozzle->sceneObject().GetComponentInSubtree<ParticleSystem>(true))
                         << name << " has its spray";
                 }
             }},
            {"station-saw",
             [](const SceneObject& root) {
                 Transform* effect = root.transform().Find("Saw Effect");
                 ASSERT_TRUE(effect);
                 EXPECT_TRUE(effect->sceneObject().GetComponent<ParticleSystem>());
             }},
            {"station-carver", [](const SceneObject& root) { EXPECT_TRUE(root.transform().Find("Chip Point")); }},
            {"station-shaper",
             [](const SceneObject& root) {
                 Ref<Animator> animator = root.GetComponent<Animator>();
                 ASSERT_TRUE(animator);
                 ASSERT_FALSE(animator->Clips().empty());
                 const AnimationClip& clip = animator->Clips().front();
                 ASSERT_FALSE(clip.events.empty());
                 EXPECT_EQ(clip.events.front().operation, "AnimationParticleEvent");
                 EXPECT_LT(clip.events.front().time, clip.length) << "an event past the clip's end never fires";
                 for (const AnimationTrack& track : clip.tracks)
                     EXPECT_TRUE(root.transform().Find(track.path)) << track.path;
                 Transform* effect = root.transform().Find("Shaper Effect");
                 ASSERT_TRUE(effect);
                 EXPECT_TRUE(effect->sceneObject().GetComponent<ParticleSystem>());
             }},
        };
        std::vector<std::string> seen;
        for (const auto& entry : fs::directory_iterator(AssetPaths::Resolve("templates"))) {
            const std::string file = entry.path().filename().string();
            for (const Rule& rule : rules) {
                if (!StartsWith(file, rule.prefix)) continue;
                SCOPED_TRACE(file);
                rule.check(app.loader().Template("templates/" + file));
                seen.push_back(rule.prefix);
            }
        }
        for (const Rule& rule : rules) {
            EXPECT_NE(std::find(seen.begin(), seen.end(), rule.prefix), seen.end())
                << "no template named " << rule.prefix << "*";
        }
    }
}

} // namespace
