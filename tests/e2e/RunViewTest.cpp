// The run camera along every level's path, played headless by the built-in player: it never passes
// through a station, and every station part standing between it and a piece of the column is faded.
// Bases, paints and stations of a level never share a colour.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/woodline/AutoPlayer.h"
#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "game/stations/ClearView.h"
#include "game/stations/PainterTrigger.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/services/KeyValueStore.h"
#include "tests/common/ScratchDir.h"
#include "tests/e2e/E2eTest.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

class RunView : public E2eTest {
protected:
    RunView() : E2eTest("woodline-runview") {}
};

// The points of the column a player watches: the middle and the top of each visible piece.
std::vector<Vector3> ColumnPoints(const WoodManager& line) {
    std::vector<Vector3> points;
    for (const Ref<Wood>& w : line.timbers) {
        if (!w || !w->transform().parent()) continue;
        for (const Ref<MeshRenderer>& r :
             w->transform().parent()->sceneObject().GetComponentsInSubtree<MeshRenderer>()) {
            if (!r->enabled()) continue;
            const Bounds b = r->worldBounds();
            points.push_back(b.center());
            points.push_back({b.center().x, b.max.y, b.center().z});
        }
    }
    return points;
}

// A colour's hue in degrees, or -1 for a grey, white or steel (too little saturation to be a colour).
float Hue(const Color& c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi <= 0 || (hi - lo) / hi < 0.45f) return -1;
    const float d = hi - lo;
    float h = hi == c.r ? (c.g - c.b) / d : hi == c.g ? 2 + (c.b - c.r) / d : 4 + (c.r - c.g) / d;
    h *= 60;
    return h < 0 ? h + 360 : h;
}
bool SameColour(const Color& a, const Color& b) {
    const float ha = Hue(a), hb = Hue(b);
    if (ha < 0 || hb < 0) return false;
    const float d = std::abs(ha - hb);
    return std::min(d, 360 - d) < 20;
}

// The colours one level shows: its bases, its paints (the right one and the decoys) and its stations'
// housings (a paint gantry's beam in its own paint counts as that paint).
struct Palette {
    std::vector<std::pair<std::string, Color>> bases, paints, stations;
};
Palette LevelPalette() {
    Palette p;
    for (const Ref<SceneObject>& b : World::Current().FindAllWithTag("Base")) {
        if (Ref<MeshRenderer> r = b->GetComponent<MeshRenderer>())
            p.bases.push_back({b->name(), r->sharedMaterial()->color()});
    }
    for (const Ref<PainterTrigger>& t : World::Current().FindAll<PainterTrigger>())
        p.paints.push_back({t->sceneObject().name(), t->paintColor->color()});
    for (const Ref<MeshRenderer>& r : ClearView::StationRenderers(true)) {
        const Color c = r->sharedMaterial()->color();
        bool paint = false;
        for (const auto& [name, colour] : p.paints)
            paint = paint || glm::length(glm::vec4(c.r - colour.r, c.g - colour.g, c.b - colour.b, 0)) < 1e-3f;
        if (!paint) p.stations.push_back({r->sceneObject().name(), c});
    }
    return p;
}
void ExpectApart(const std::vector<std::pair<std::string, Color>>& a,
                 const std::vector<std::pair<std::string, Color>>& b) {
    for (const auto& [na, ca] : a) {
        for (const auto& [nb, cb] : b)
            EXPECT_FALSE(SameColour(ca, cb)) << na << " and " << nb << " share a colour";
    }
}

struct Findings {
    int32_t inside = 0;  // frames with the camera's near plane inside a station part
    int32_t blocked = 0; // frames with an opaque station part across a sight line
    std::string first;
};

TEST_F(RunView, NoStationPartStandsOpaqueBetweenTheCameraAndTheColumnAndNoneTakesAPaintsColour) {
    int32_t levels = 0;
    for (int32_t counter = 0; levels == 0 || counter < levels; ++counter) {
        SCOPED_TRACE("level " + std::to_string(counter + 1));
        const fs::path data = dir / std::to_string(counter);
        fs::create_directories(data);
        ASSERT_TRUE(KeyValueStore::Open(data / "keyvalues.sqlite"));
        KeyValueStore::SetInt("LEVEL", counter);
        KeyValueStore::Close();
        AppSettings s;
        s.seed = 7;
        s.dataDir = data.string();
        Application app(s);
        AutoPlayer player(app.world(), false);
        bool ended = false;
        player.onLevelEnd = [&](const AutoPlayer::LevelResult&) { ended = true; };
        app.SetLiveInput(&player);
        ASSERT_TRUE(app.Start());
        levels = static_cast<int32_t>(GameManager::Instance().levels.size());
        // One colour language: bases, paints and stations each keep their own colours.
        const Palette palette = LevelPalette();
        ExpectApart(palette.bases, palette.paints);
        ExpectApart(palette.bases, palette.stations);
        ExpectApart(palette.stations, palette.paints);
        Findings f;
        int64_t frame = 0;
        HeadlessRunner(app.world())
            .RunUntil(
                [&] {
                    ++frame;
                    Ref<WoodManager> line = GameManager::Instance().woodManager;
                    Ref<Camera> camera = Camera::Main();
                    if (ended || !line || line->timbers.empty() || !camera) return ended;
                    const Vector3 eye = camera->transform().position();
                    const Vector3 nearCentre = eye + camera->transform().forward() * camera->nearClipPlane;
                    const std::vector<Vector3> points = ColumnPoints(*line);
                    for (const Ref<MeshRenderer>& r : ClearView::StationRenderers()) {
                        const Bounds b = r->worldBounds();
                        if (b.Contains(eye) || b.Contains(nearCentre)) {
                            if (f.inside++ == 0) f.first = "near plane inside " + r->sceneObject().name();
                        }
                        bool across = false;
                        for (const Vector3& p : points)
                            across = across || ClearView::SegmentHits(b, eye, p);
                        if (!across) continue;
                        for (const Ref<Material>& m : r->materials()) {
                            if (m->color().a > 0.5f) {
                                if (f.blocked++ == 0) {
                                    f.first = r->sceneObject().name() + " opaque in front of the column at frame " +
                                              std::to_string(frame);
                                }
                                break;
                            }
                        }
                    }
                    return ended;
                },
                6000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(f.inside, 0) << f.first;
        EXPECT_EQ(f.blocked, 0) << f.first;
        KeyValueStore::Close();
    }
}

// The sight-line test itself, on a unit box: through it, beside it, stopping short of it.
TEST(RunViewSegment, MeetsABoxOnlyWhereTheSegmentCrossesIt) {
    const Bounds box{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    struct Case {
        Vector3 from, to;
        bool hits;
    };
    const std::vector<Case> cases{
        {{0, 0, -2}, {0, 0, 2}, true},        // straight through
        {{0, 2, -2}, {0, -2, 2}, true},       // diagonally through the middle
        {{0.6f, 0, -2}, {0.6f, 0, 2}, false}, // beside it, parallel
        {{0, 0, -2}, {0, 0, -0.6f}, false},   // stopping short
        {{0, 0, 0}, {3, 3, 3}, true},         // starting inside
        {{-2, 1, 0}, {2, 1.2f, 0}, false},    // passing above
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClearView::SegmentHits(box, c.from, c.to), c.hits);
}

} // namespace
