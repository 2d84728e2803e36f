// How the real scene looks and answers a finger: the run's framing through the main camera, and
// the table phase driven by a scripted finger in screen pixels, as a player would see it.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "apps/woodline/AutoPlayer.h"
#include "game/assembly/EndGame.h"
#include "game/assembly/SnapPop.h"
#include "game/flow/GameManager.h"
#include "game/line/WoodManager.h"
#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/services/KeyValueStore.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;
using namespace Engine;

namespace {

// The bot plays until `take` is set; from then on the finger's queued frames are played, one per frame.
class Finger final : public InputSource {
public:
    explicit Finger(World& world) : bot_(world, false) {}
    std::vector<PointerEvent> Poll(uint64_t frame) override {
        if (!take) return bot_.Poll(frame);
        if (frames_.empty()) return {};
        std::vector<PointerEvent> out = std::move(frames_.front());
        frames_.pop_front();
        return out;
    }
    void Down(Vector2 at) { frames_.push_back({{PointerAction::Down, at}}); }
    void Up(Vector2 at) { frames_.push_back({{PointerAction::Up, at}}); }
    // Moves in steps of at most `step` pixels, a frame each.
    void MoveTo(Vector2 from, Vector2 to, float step = 18) {
        const int n = std::max(1, static_cast<int>(std::ceil(glm::length(to - from) / step)));
        for (int i = 1; i <= n; ++i)
            frames_.push_back({{PointerAction::Move, from + (to - from) * (static_cast<float>(i) / n)}});
    }
    void Wait(int frames) {
        for (int i = 0; i < frames; ++i)
            frames_.push_back({});
    }
    bool idle() const { return frames_.empty(); }
    bool take = false;

private:
    AutoPlayer bot_;
    std::deque<std::vector<PointerEvent>> frames_;
};

Vector2 ScreenOf(const Vector3& world) {
    const Vector3 s = Camera::Main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool AtTheTable() {
    Ref<Camera> camera = Camera::Main();
    Transform* parent = camera ? camera->transform().parent() : nullptr;
    return parent && parent->sceneObject().name() == "Table View";
}

// The world corners of a workpiece's box.
std::vector<Vector3> Corners(const Transform& piece) {
    std::vector<Vector3> out;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
                out.push_back(Vector3(piece.localToWorldMatrix() * glm::vec4(x, y, z, 1)));
    return out;
}

class PlayFeel : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings s;
        s.seed = 5;
        s.dataDir = dir.String();
        app = std::make_unique<Application>(s);
        finger = std::make_unique<Finger>(app->world());
        app->SetLiveInput(finger.get());
        ASSERT_TRUE(app->Start());
        runner = std::make_unique<HeadlessRunner>(app->world());
    }
    void TearDown() override {
        runner.reset();
        app.reset();
        KeyValueStore::Close();
    }
    // The bot steers down the line; the finger takes over once the camera has glided to the table.
    void ToTheTable() {
        runner->RunUntil([] { return AtTheTable(); }, 6000);
        ASSERT_TRUE(AtTheTable());
        // A bot that was steering still holds its finger down: it lifts it on its next frame.
        runner->Run(2);
        finger->take = true;
        runner->Run(90);
    }
    void Play() {
        runner->RunUntil([&] { return finger->idle(); }, 4000);
    }
    // The workpieces still lying on the table's slots.
    std::vector<Ref<SceneObject>> PiecesOnSlots() const {
        std::vector<Ref<SceneObject>> out;
        for (auto& p : app->world().FindAllWithTag("Player")) {
            Transform* slot = p->transform().parent() ? p->transform().parent()->parent() : nullptr;
            if (slot && slot->sceneObject().name().rfind("Slot", 0) == 0) out.push_back(p);
        }
        return out;
    }

    ScratchDir dir{"woodline-feel"};
    std::unique_ptr<Application> app;
    std::unique_ptr<Finger> finger;
    std::unique_ptr<HeadlessRunner> runner;
};

// All along the line every piece of the column stays inside the screen, and the first piece of the
// column rides in the lower third, where the thumb is.
TEST_F(PlayFeel, TheColumnStaysOnScreenWithItsFirstPieceInTheLowerThird) {
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    int looks = 0;
    while (!AtTheTable() && looks < 200) {
        runner->Run(15);
        Ref<WoodManager> conveyor = GameManager::Instance().woodManager;
        // The column gathers in its first second: each holder glides to its slot.
        if (!conveyor || conveyor->timbers.empty() || AtTheTable() || conveyor->transform().position().z < 3) continue;
        ++looks;
        for (size_t i = 0; i < conveyor->timbers.size(); ++i) {
            for (const Vector3& c : Corners(conveyor->timbers[i]->transform())) {
                const Vector3 s = Camera::Main()->WorldToScreenPoint(c);
                ASSERT_GT(s.z, 0) << "piece " << i;
                EXPECT_TRUE(s.x >= 0 && s.x <= w && s.y >= 0 && s.y <= h)
                    << "piece " << i << " at " << s.x << ", " << s.y << " after " << looks << " looks";
            }
        }
        const Vector2 first = ScreenOf(conveyor->timbers[0]->transform().position());
        EXPECT_LT(first.y, h / 3) << "after " << looks << " looks";
    }
    EXPECT_GT(looks, 40); // the column was looked at all along the run, not once
}

// A finger that picks a laid-out piece and lets go over a free base's disc, as the screen shows it,
// puts the piece on that base; on the way the piece stays under the finger and the nearest base
// glows. Each snap taps, sparkles and pops; the confetti waits for the win.
TEST_F(PlayFeel, ReleasingOverABasesDiscOnScreenPlacesThePieceThere) {
    ASSERT_NO_FATAL_FAILURE(ToTheTable());
    EndGame& table = *GameManager::Instance().endgame;
    ASSERT_TRUE(table.winEffect && table.snapEffect);
    EXPECT_FALSE(table.winEffect->activeInHierarchy()) << "confetti at the arrival";
    std::vector<Ref<SceneObject>> bases = app->world().FindAllWithTag("Base");
    ASSERT_EQ(bases.size(), 4u);
    // Outer bases first, then inner ones, so the paths go both ways and cross other discs.
    const size_t order[] = {3, 0, 2, 1};
    Haptics::ResetCount();
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        std::vector<Ref<SceneObject>> pieces = PiecesOnSlots();
        ASSERT_FALSE(pieces.empty());
        Ref<SceneObject> piece = pieces.front();
        Transform& holder = *piece->transform().parent();
        SceneObject& base = *bases[order[k]];
        const Vector2 grab = ScreenOf(piece->transform().position());
        const Vector2 disc = ScreenOf(base.transform().position());
        // Over the disc first, clear of the board: there the piece is under the finger.
        const Vector2 above = disc + Vector2(0, 60);
        finger->Down(grab);
        finger->MoveTo(grab, above);
        Play();
        const Vector2 off = ScreenOf(piece->transform().position()) - above;
        EXPECT_LT(glm::length(off), 8.0f) << off.x << ", " << off.y;
        // Down onto the disc, where the piece comes to rest on the board.
        finger->MoveTo(above, disc);
        Play();
        Ref<MeshRenderer> marker = base.GetComponent<MeshRenderer>();
        EXPECT_EQ(marker->material().GetColor("_EmissionColor"), table.baseGlow) << "the nearest base glows";
        for (auto& other : app->world().FindAllWithTag("Base")) {
            if (other.Get() == &base) continue;
            EXPECT_NE(other->GetComponent<MeshRenderer>()->material().GetColor("_EmissionColor"), table.baseGlow);
        }
        const Vector3 rest = holder.localScale();
        finger->Up(disc);
        finger->Wait(2);
        Play();
        EXPECT_LT(glm::length(holder.position() - base.transform().position()), 1e-4f);
        EXPECT_TRUE(base.CompareTag("Untagged"));
        EXPECT_EQ(table.doneCount, static_cast<int32_t>(k + 1));
        EXPECT_EQ(Haptics::TapCount(), k + 1);
        EXPECT_GT(table.snapEffect->particleCount(), 0);
        EXPECT_TRUE(holder.sceneObject().GetComponent<SnapPop>());
        EXPECT_GT(holder.localScale().x, rest.x * 1.05f) << "the snap pops";
        finger->Wait(40);
        Play();
        EXPECT_FALSE(holder.sceneObject().GetComponent<SnapPop>());
        EXPECT_EQ(holder.localScale(), rest) << "and settles";
        if (k < 3) {
            EXPECT_FALSE(table.winEffect->activeInHierarchy());
        }
    }
    EXPECT_TRUE(app->world().FindByName("Win Panel"));
    EXPECT_TRUE(table.winEffect->activeInHierarchy()) << "confetti at the win";
    EXPECT_FALSE(table.endGameObject->activeInHierarchy()) << "the lose crate is for a loss only";
}

// However far down the finger goes, the piece stays above the tabletop and on screen.
TEST_F(PlayFeel, APieceDraggedDownStopsAboveTheTabletop) {
    ASSERT_NO_FATAL_FAILURE(ToTheTable());
    EndGame& table = *GameManager::Instance().endgame;
    ASSERT_TRUE(table.dragFloor);
    Ref<SceneObject> piece = PiecesOnSlots().front();
    Transform& holder = *piece->transform().parent();
    const Vector2 grab = ScreenOf(piece->transform().position());
    finger->Down(grab);
    finger->MoveTo(grab, {grab.x + 40, 5});
    Play();
    EXPECT_GE(holder.position().y, table.dragFloor->position().y - 1e-4f);
    // The floor is above every plank of the top, with the piece's half thickness to spare.
    for (auto& plank : app->world().FindAllWithTag("Untagged")) {
        if (plank->name() != "Plank") continue;
        const float top = plank->transform().position().y + plank->transform().lossyScale().y * 0.5f;
        EXPECT_GT(holder.position().y - 0.12f, top);
    }
    const Vector3 s = Camera::Main()->WorldToScreenPoint(piece->transform().position());
    EXPECT_GT(s.y, 0);
    // It still moves sideways along the floor, towards the middle of the table.
    const float x = holder.position().x;
    const float toMiddle = x > 0 ? -1.0f : 1.0f;
    finger->MoveTo({grab.x + 40, 5}, {grab.x + 40 + 100 * toMiddle, 5});
    Play();
    EXPECT_GT((holder.position().x - x) * toMiddle, 0.5f);
}

// A piece dragged past the end of the board and up into the sky, and let go there, stays over the
// table within the rack's posts and under its top, on screen, where it can be picked up again.
TEST_F(PlayFeel, APieceLetGoBesideEveryBaseStaysOverTheTable) {
    ASSERT_NO_FATAL_FAILURE(ToTheTable());
    EndGame& table = *GameManager::Instance().endgame;
    ASSERT_TRUE(table.dragBounds);
    const Vector3 c = table.dragBounds->position();
    const Vector3 half = table.dragBounds->lossyScale() * 0.5f;
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    Ref<SceneObject> piece = PiecesOnSlots().front();
    Transform& holder = *piece->transform().parent();
    const auto overTheTable = [&] {
        EXPECT_LE(std::abs(holder.position().x - c.x), half.x + 1e-4f);
        EXPECT_LE(holder.position().y, c.y + half.y + 1e-4f);
        EXPECT_GE(holder.position().y, table.dragFloor->position().y - 1e-4f);
    };
    for (const Vector2 corner : {Vector2(w - 2, h - 2), Vector2(2, h * 0.5f)}) {
        SCOPED_TRACE(corner.x);
        const Vector2 grab = ScreenOf(piece->transform().position());
        finger->Down(grab);
        finger->MoveTo(grab, corner, 30);
        Play();
        overTheTable();
        finger->Up(corner);
        finger->Wait(2);
        Play();
        overTheTable();
        EXPECT_EQ(table.doneCount, 0);
        const Vector3 s = Camera::Main()->WorldToScreenPoint(piece->transform().position());
        EXPECT_TRUE(s.x > 0 && s.x < w && s.y > 0 && s.y < h) << s.x << ", " << s.y;
    }
    // Still there to be picked up.
    const Vector2 again = ScreenOf(piece->transform().position());
    finger->Down(again);
    finger->MoveTo(again, again + Vector2(0, -40));
    Play();
    EXPECT_EQ(table.offset.Get(), &holder.sceneObject());
}

} // namespace
