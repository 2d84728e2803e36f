// The station levels of the real main scene, played headless by the built-in player through the
// pointer: what each station did shows on the pieces that reach the table, and the score follows.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/syscall.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "apps/woodline/AutoPlayer.h"
#include "apps/woodline/StateHash.h"
#include "game/assembly/EndGame.h"
#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "game/stations/Slice.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/KeyValueStore.h"
#include "tests/common/ScratchDir.h"
#include "tests/e2e/E2eTest.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

// What the table shows of one placed workpiece, read before the level's scene goes.
struct PieceFacts {
    bool painting = false;
    int32_t negOrPos = 0;
    float height = 0; // Wood.scale.y
    Vector2Int paintArea{0, 0};
    int32_t textureHeight = 0;
    std::string mesh;
    bool visible = false;
    Color middle;                // the texel in the middle of its texture
    std::vector<float> metallic; // "_Metallic" of each of its materials
};
struct Placed {
    std::vector<std::vector<PieceFacts>> holders; // per placed holder, its workpieces
    std::vector<PieceFacts> All() const {
        std::vector<PieceFacts> all;
        for (const auto& h : holders)
            all.insert(all.end(), h.begin(), h.end());
        return all;
    }
};

Placed PlacedPieces() {
    Placed p;
    for (const Ref<SceneObject>& h : GameManager::Instance().baseObj) {
        if (!h) continue;
        auto& facts = p.holders.emplace_back();
        for (const Ref<Wood>& w : h->GetComponentsInSubtree<Wood>()) {
            PieceFacts f;
            f.painting = w->painting;
            f.negOrPos = w->negOrPos;
            f.height = w->scale.y;
            f.paintArea = w->paintArea;
            f.textureHeight = w->textureArea.y;
            f.mesh = w->GetComponent<MeshFilter>()->mesh->name();
            f.visible = w->GetComponent<MeshRenderer>()->enabled();
            f.middle = w->texture->GetPixel(w->textureArea.x / 2, w->textureArea.y / 2);
            for (const Ref<Material>& m : w->GetComponent<MeshRenderer>()->materials())
                f.metallic.push_back(m->GetFloat("_Metallic"));
            facts.push_back(f);
        }
    }
    return p;
}

// The score as the rules state it: per painting piece 20 for an unmeasured carving or (1 - height) x 20,
// plus (painted rows) x 20 / texture height, each truncated; the average over placed pieces plus 65, at most 100.
int32_t ExpectedScore(const Placed& p) {
    int32_t points = 0;
    for (const PieceFacts& w : p.All()) {
        if (!w.painting) continue;
        const float carving = w.height == 1.0f ? 20.0f : (1.0f - w.height) * 20.0f;
        const float paint =
            static_cast<float>(w.paintArea.y - w.paintArea.x) * 20.0f / static_cast<float>(w.textureHeight);
        points += static_cast<int32_t>(carving) + static_cast<int32_t>(paint);
    }
    const int32_t placed = static_cast<int32_t>(p.holders.size());
    return std::min((placed ? points / placed : 0) + 65, 100);
}

// Every thread of this process on one core, with busy threads competing for it, as on a loaded
// machine: a worker's result then comes whenever the scheduler lets it. Undone when it goes.
class SharedCore {
public:
    explicit SharedCore(int busyThreads) {
        sched_getaffinity(0, sizeof(original_), &original_);
        int cpu = 0;
        while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &original_))
            ++cpu;
        CPU_ZERO(&one_);
        CPU_SET(cpu, &one_);
        PinAll(one_);
        for (int i = 0; i < busyThreads; ++i) {
            busy_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
        }
    }
    ~SharedCore() {
        stop_ = true;
        for (auto& t : busy_)
            t.join();
        PinAll(original_);
    }

private:
    // Threads made later inherit their maker's set, so the worker pool, once started, is here too.
    static void PinAll(const cpu_set_t& set) {
        for (const auto& task : fs::directory_iterator("/proc/self/task")) {
            const pid_t tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
            sched_setaffinity(tid, sizeof(set), &set);
        }
    }

    cpu_set_t original_{}, one_{};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> busy_;
};

class StationLevels : public E2eTest {
protected:
    StationLevels() : E2eTest("woodline-stations") {}

    // Plays the level with counter `counter` once; `during` runs after every frame of the run.
    AutoPlayer::LevelResult PlayLevel(int32_t counter, uint64_t seed, bool lose, const std::function<void()>& atEnd,
                                      const std::function<void()>& during = {}) {
        const fs::path data = dir / ("level" + std::to_string(counter) + "-" + std::to_string(seed));
        fs::create_directories(data);
        EXPECT_TRUE(KeyValueStore::Open(data / "keyvalues.sqlite"));
        KeyValueStore::SetInt("LEVEL", counter);
        KeyValueStore::Close();
        AppSettings s;
        s.seed = seed;
        s.dataDir = data.string();
        Application app(s);
        AutoPlayer player(app.world(), lose);
        AutoPlayer::LevelResult result;
        bool ended = false;
        player.onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
            result = r;
            ended = true;
            if (atEnd) atEnd();
        };
        app.SetLiveInput(&player);
        EXPECT_TRUE(app.Start());
        EXPECT_EQ(GameManager::Instance().levelCount, counter);
        HeadlessRunner runner(app.world());
        runner.RunUntil(
            [&] {
                if (during) during();
                return ended;
            },
            6000);
        EXPECT_TRUE(ended) << "level " << counter + 1 << " did not end";
        if (lose && ended) {
            // The retry button reloads the same level.
            runner.RunUntil([&] { return static_cast<bool>(app.world().FindByName("Start Panel")); }, 300);
            EXPECT_TRUE(app.world().FindByName("Start Panel"));
            EXPECT_EQ(GameManager::Instance().levelCount, counter);
        }
        KeyValueStore::Close();
        return result;
    }
};

TEST_F(StationLevels, TheKnifeLevelEndsWithTwiceThePiecesEachMarked) {
    Placed p;
    int32_t score = -1;
    const auto r = PlayLevel(2, 3, false, [&] {
        p = PlacedPieces();
        score = GameManager::Instance().totalPoint;
    });
    ASSERT_TRUE(r.won);
    // Every plank cut in two, the saw giving each half its own holder: six bases from three planks.
    ASSERT_EQ(p.holders.size(), 6u);
    ASSERT_EQ(p.All().size(), 6u);
    int32_t left = 0, right = 0;
    for (const PieceFacts& w : p.All()) {
        left += w.negOrPos == -1;
        right += w.negOrPos == 1;
    }
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 3);
    EXPECT_EQ(score, ExpectedScore(p));
}

// The knife and saw levels cut on a worker; with the core shared by busy threads, the same seed
// must still give the same run, frame for frame.
TEST_F(StationLevels, TheKnifeAndSawLevelsRepeatWhenTheCoreIsBusy) {
    const SharedCore busy(2);
    for (int32_t counter : {2, 3, 9}) {
        SCOPED_TRACE(counter);
        std::vector<std::string> runs;
        for (int run = 0; run < 2; ++run) {
            // The frames in which the parts of a cut appeared, and where the run ended.
            std::string outcome = "cuts at";
            size_t parts = 0;
            uint64_t frame = 0;
            const auto r = PlayLevel(
                counter, 4, false,
                [&] {
                    const GameManager& gm = GameManager::Instance();
                    outcome += "; hash " +
                               StateHash::Hex(StateHash::Of(World::Current(), gm.totalPoint, gm.levelCount)) +
                               " score " + std::to_string(gm.totalPoint);
                },
                [&] {
                    ++frame;
                    const size_t now = World::Current().FindAll<Slice>().size();
                    if (now > parts) outcome += " " + std::to_string(frame);
                    parts = now;
                });
            runs.push_back(outcome + " frames " + std::to_string(r.frames) + (r.won ? " won" : " lost"));
            fs::remove_all(dir); // the second run starts from a fresh data folder too
        }
        EXPECT_EQ(runs[0], runs[1]);
    }
}

// One level per station; each row says what the table must show.
struct StationCase {
    const char* station;
    int32_t counter;
    std::function<void(const Placed&)> check;
};

TEST_F(StationLevels, EachStationShowsOnThePiecesAtTheTableAndInTheScore) {
    const auto paintedWhole = [](const PieceFacts& w) {
        return w.paintArea.x == 0 && w.paintArea.y == w.textureHeight;
    };
    const std::vector<StationCase> cases{
        {"saw (after the knife)", 3,
         [](const Placed& p) {
             // The saw gives every half its own holder: six pieces from three.
             ASSERT_EQ(p.holders.size(), 6u);
             ASSERT_EQ(p.All().size(), 6u);
             std::set<int32_t> marks;
             for (const PieceFacts& w : p.All())
                 marks.insert(w.negOrPos);
             EXPECT_EQ(marks, (std::set<int32_t>{-1, 1}));
         }},
        {"paint and carver", 4,
         [&](const Placed& p) {
             ASSERT_EQ(p.holders.size(), 3u);
             for (const auto& h : p.holders) {
                 int32_t painted = 0, figures = 0;
                 for (const PieceFacts& w : h) {
                     if (w.painting) {
                         ++painted;
                         EXPECT_TRUE(paintedWhole(w));
                         EXPECT_NEAR(w.height, 0.75f, 0.01f); // the pawn's height, measured by the gauge
                         EXPECT_FALSE(w.visible);             // the carver hid the blank
                     } else {
                         ++figures;
                         EXPECT_EQ(w.mesh, "generated/figure-pawn");
                         EXPECT_EQ(w.middle, Color::Red()); // the blank's paint, kept through the carving
                     }
                 }
                 EXPECT_EQ(painted, 1);
                 EXPECT_GE(figures, 1);
             }
         }},
        {"shaper", 10,
         [](const Placed& p) {
             // Five pieces set out; the peg was thrown away, the rest are rounded blocks.
             ASSERT_EQ(p.holders.size(), 4u);
             for (const auto& h : p.holders) {
                 bool shaped = false;
                 for (const PieceFacts& w : h) {
                     EXPECT_NE(w.mesh, "generated/form-spindle");
                     shaped = shaped || w.mesh == "generated/form-rounded-block";
                 }
                 EXPECT_TRUE(shaped);
             }
         }},
        {"paint, right colour under, wrong clear", 6,
         [&](const Placed& p) {
             ASSERT_EQ(p.holders.size(), 4u);
             int32_t posts = 0;
             for (const PieceFacts& w : p.All()) {
                 if (!w.painting) continue;
                 ++posts;
                 EXPECT_TRUE(paintedWhole(w));
                 // The band is red: the blue and the yellow gantries were passed by.
                 EXPECT_NEAR(w.middle.r, 1.0f, 1e-3f);
                 EXPECT_NEAR(w.middle.g, 0.0f, 1e-3f);
                 EXPECT_NEAR(w.middle.b, 0.0f, 1e-3f);
             }
             EXPECT_EQ(posts, 4);
         }},
        {"polisher", 8,
         [](const Placed& p) {
             ASSERT_EQ(p.holders.size(), 4u);
             for (const PieceFacts& w : p.All()) {
                 ASSERT_FALSE(w.metallic.empty());
                 for (float m : w.metallic)
                     EXPECT_NEAR(m, 0.9f, 1e-5f);
             }
         }},
    };
    for (const StationCase& c : cases) {
        SCOPED_TRACE(c.station);
        Placed p;
        int32_t score = -1;
        const auto r = PlayLevel(c.counter, 11, false, [&] {
            p = PlacedPieces();
            score = GameManager::Instance().totalPoint;
            c.check(p);
        });
        EXPECT_TRUE(r.won);
        EXPECT_EQ(score, ExpectedScore(p));
    }
}

TEST_F(StationLevels, TheDoorTightensTheColumnOnceItsHeadHasPassed) {
    float spacingBefore = -1, spacingAfter = -1;
    const auto r = PlayLevel(8, 5, false, {}, [&] {
        Ref<WoodManager> line = GameManager::Instance().woodManager;
        if (!line || line->timbers.empty()) return;
        const float head = line->timbers.front()->transform().position().z;
        if (head < 30) spacingBefore = line->woodDistance;
        if (head > 40 && spacingAfter < 0) spacingAfter = line->woodDistance;
    });
    EXPECT_TRUE(r.won);
    EXPECT_FLOAT_EQ(spacingBefore, 1.25f);
    EXPECT_FLOAT_EQ(spacingAfter, 0.75f);
}

// World box of a workpiece's mesh.
Bounds WorldBox(const Wood& wood) {
    const Bounds& b = wood.GetComponent<MeshFilter>()->mesh->bounds();
    Bounds out{wood.transform().TransformPoint(b.min), wood.transform().TransformPoint(b.min)};
    for (int i = 1; i < 8; ++i) {
        const Vector3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
        const Vector3 w = wood.transform().TransformPoint(c);
        out.min = glm::min(out.min, w);
        out.max = glm::max(out.max, w);
    }
    return out;
}

// Past the door the column rides at its tighter spacing with the pieces laid across: pieces of
// neighbouring holders keep a gap a player can see (whole posts, and the halves the door swings
// towards the holder ahead), and none rides inside another.
TEST_F(StationLevels, PiecesTurnedByTheDoorRideApart) {
    for (int32_t counter : {8, 9}) {
        SCOPED_TRACE(counter);
        const float door = counter == 8 ? 38.0f : 62.0f;
        float smallest = 1e9f;
        const auto r = PlayLevel(counter, 2, false, {}, [&] {
            Ref<WoodManager> line = GameManager::Instance().woodManager;
            if (!line || line->timbers.size() < 2) return;
            std::vector<std::pair<SceneObject*, Bounds>> turned;
            for (const Ref<Wood>& w : line->timbers) {
                if (w && w->transform().position().z > door + 3)
                    turned.emplace_back(&w->transform().parent()->sceneObject(), WorldBox(*w));
            }
            for (size_t i = 0; i < turned.size(); ++i) {
                for (size_t j = i + 1; j < turned.size(); ++j) {
                    if (turned[i].first == turned[j].first) continue;
                    const Bounds& a = turned[i].second;
                    const Bounds& b = turned[j].second;
                    // The widest separation along any axis; below zero the boxes overlap.
                    const Vector3 apart = glm::max(b.min - a.max, a.min - b.max);
                    smallest = std::min(smallest, std::max({apart.x, apart.y, apart.z}));
                }
            }
        });
        EXPECT_TRUE(r.won);
        EXPECT_LT(smallest, 1e9f) << "no two turned pieces seen past the door";
        EXPECT_GE(smallest, 0.25f);
    }
}

// Playing to lose: the knife missed, only half the pieces the table asks for arrive; every one is
// placed, the lose panel shows and its retry starts the same level again.
TEST_F(StationLevels, TheBotPlayingToLoseLosesAndRetries) {
    for (int32_t counter : {3, 9}) {
        SCOPED_TRACE(counter);
        size_t placed = 0, bases = 0;
        bool losePanel = false, crateAtTheTable = true, crateAtTheLoss = false;
        const auto r = PlayLevel(
            counter, 2, true,
            [&] {
                placed = GameManager::Instance().baseObj.size();
                bases = GameManager::Instance().endgame->baseList.size();
                losePanel = static_cast<bool>(World::Current().FindByName("Lose Panel"));
                crateAtTheLoss = GameManager::Instance().endgame->endGameObject->activeInHierarchy();
            },
            [&] {
                // The crate only matters on a loss: hidden while pieces are still being placed.
                Ref<EndGame> table = GameManager::Instance().endgame;
                if (table && !table->list.empty() && !World::Current().FindByName("Lose Panel")) {
                    crateAtTheTable = crateAtTheTable && !table->endGameObject->activeInHierarchy();
                }
            });
        EXPECT_FALSE(r.won);
        EXPECT_TRUE(losePanel);
        EXPECT_TRUE(crateAtTheTable);
        EXPECT_TRUE(crateAtTheLoss);
        EXPECT_GT(placed, 0u);
        EXPECT_LT(placed, bases);
    }
}

} // namespace
