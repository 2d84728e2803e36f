#include "GameFixture.h"

using namespace Engine;

namespace GameTesting {
namespace {

TEST(GameScore, AverageOfPlacedPiecesPlus65AtMost100) {
    struct Case {
        int32_t point, placed, score;
    };
    const Case cases[] = {{50, 2, 90}, {0, 3, 65}, {105, 3, 100}, {70, 2, 100}, {-40, 2, 45}, {0, 0, 65}, {7, 2, 68}};
    for (const auto& c : cases)
        EXPECT_EQ(EndGame::Score(c.point, c.placed), c.score) << c.point << "/" << c.placed;
}

class Assembly : public GameFixture {};

TEST_F(Assembly, PiecePointsForCarvingAndPaint) {
    Wood& w = MakePiece({0, 0, 0});
    Frames(1); // 64-row texture
    struct Case {
        float scaleY;
        Vector2Int paint;
        int32_t points;
    };
    // Painted rows are y minus x, so {64, 0} counts as -64 rows and costs 20 points. A height of
    // exactly 1 earns the full 20 for carving, which is why the first row comes to 20 - 20 = 0.
    // The two terms are truncated separately before they are added.
    const Case cases[] = {
        {1.0f, {64, 0}, 0},    // never measured, never painted
        {1.0f, {0, 64}, 40},   // whole height in the correct colour
        {0.0f, {0, 64}, 40},   // measured at zero height
        {0.99f, {64, 0}, -20}, // 0.2 truncates to 0
        {0.5f, {0, 32}, 20},   // 10 + 10
        {1.5f, {0, 0}, -10},   // above 1: negative carving term
    };
    for (const auto& c : cases) {
        w.scale.y = c.scaleY;
        w.paintArea = c.paint;
        EXPECT_EQ(EndGame::PiecePoints(w), c.points) << c.scaleY;
    }
}

TEST_F(Assembly, WinComesBeforeLoseAndWritesTheScore) {
    MakeHud();
    MakeInputPanel();
    auto& gm = world.CreateObject("GameManager").AddComponent<GameManager>();
    auto& end = world.CreateObject("end").AddComponent<EndGame>();
    auto& lose = world.CreateObject("lose");
    end.endGameObject = lose;
    for (int i = 0; i < 3; ++i)
        end.baseList.emplace_back(world.CreateObject("base").transform());
    for (int i = 0; i < 3; ++i)
        end.list.emplace_back(world.CreateObject("holder"));

    end.StartInput();
    end.doneCount = 3; // the last piece took the last base: both tests hold, the win counts
    end.point = 50;
    end.CalculateDoneCount();
    EXPECT_EQ(gm.totalPoint, 81);
    EXPECT_EQ(UIManager::Instance().point->text, "%81");
    EXPECT_TRUE(UIManager::Instance().generalPanels[1]->activeSelf());
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 1);
    EXPECT_EQ(CoreKit::InputPanel::Instance().onDragDelta.RuntimeListenerCount(), 0u);

    end.list.emplace_back(world.CreateObject("holder"));
    end.baseList.emplace_back(world.CreateObject("base").transform());
    end.baseList.emplace_back(world.CreateObject("base").transform());
    end.doneCount = 4; // every piece placed, a base still free
    Vector3 before = lose.transform().position();
    end.CalculateDoneCount();
    EXPECT_TRUE(UIManager::Instance().generalPanels[2]->activeSelf());
    Frames(30);
    EXPECT_NEAR(lose.transform().position().y, before.y - 2, 1e-4f);
    EXPECT_NEAR(lose.transform().eulerAngles().x, 300.0f, 1e-2f);
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 1);
}

} // namespace
} // namespace GameTesting

namespace GameTesting {
namespace {

// A piece in front of the camera, bases further along +Z, and the pointer as a script.
class Release : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        input.SetScreenSize(540, 960);
        MakeHud();
        MakeInputPanel();
        MakeCamera();
        world.CreateObject("GameManager").AddComponent<GameManager>();
        end = &world.CreateObject("table").AddComponent<EndGame>();
        slot = &world.CreateObject("slot");
        slot->transform().SetPosition({0, 0, 5});
        piece = &MakePiece({0, 0, 5}, {0.5f, 0.5f, 0.5f}, &slot->transform());
        // The holder is what gets dragged and put back, so it is set exactly on the slot; a
        // returned piece is then recognised by (0, 0, 5).
        piece->transform().parent()->SetPosition({0, 0, 5});
        holder = &piece->transform().parent()->sceneObject();
        near = &Base({0, 0, 10});
        far = &Base({0, 0, 12});
        end->baseList = {Ref<Transform>(near->transform()), Ref<Transform>(far->transform())};
        // The second holder keeps the list at two, matching the two bases, so placing one piece
        // neither wins nor loses the level.
        end->list = {Ref<SceneObject>(holder), Ref<SceneObject>(world.CreateObject("other holder"))};
        input.SetSource(&script);
        Frames(1);
    }
    // The tag marks a base as free, the collider lets a sweep hit it, and the renderer is there
    // because taking the base switches it off.
    SceneObject& Base(const Vector3& at) {
        auto& b = world.CreateObject("base");
        b.SetTag("Base");
        b.transform().SetPosition(at);
        b.AddComponent<MeshFilter>().mesh = Box({0.5f, 0.5f, 0.5f});
        b.AddComponent<MeshRenderer>().SetSharedMaterial(WoodMaterial());
        b.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        return b;
    }
    // Press on the piece (the screen centre), move the holder, release at `releaseAt`.
    void PickMoveRelease(const Vector3& holderTo, Vector2 releaseAt) {
        // Script events are keyed by frame number, so the press is booked for the very next frame
        // and the release for the one after; each Frames(1) then plays one of them.
        const uint64_t f = world.clock().frameCount + 1;
        script.Add(f, {PointerAction::Down, {270, 480}});
        Frames(1);
        auto collider = piece->GetComponent<BoxCollider>();
        bool wasEnabled = collider->enabled();
        collider->SetEnabled(true); // picking needs the ray to find the piece
        end->PointerDown();
        // Restoring the earlier state lets a test keep the piece's collider out of the release
        // sweep while still being able to pick the piece.
        collider->SetEnabled(wasEnabled);
        // A fatal failure here returns from this helper, not from the calling test, whose own
        // checks still run.
        ASSERT_EQ(end->offset.Get(), holder);
        holder->transform().SetPosition(holderTo);
        script.Add(f + 1, {PointerAction::Up, releaseAt});
        Frames(1);
    }
    PointerScript script;
    EndGame* end = nullptr;
    SceneObject* slot = nullptr;
    SceneObject* holder = nullptr;
    SceneObject* near = nullptr;
    SceneObject* far = nullptr;
    Wood* piece = nullptr;
};

// From z = 5 the bases lie 5 and 7 units ahead on the same line, so both could take the piece and
// distance decides.
TEST_F(Release, InLineWithTwoBasesTheNearestOneTakesThePiece) {
    PickMoveRelease({0, 0, 5}, {270, 480});
    EXPECT_EQ(holder->transform().position(), Vector3(0, 0, 10));
    EXPECT_EQ(holder->tag(), "Old");
    EXPECT_EQ(near->tag(), "Untagged");
    EXPECT_FALSE(near->GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(far->tag(), "Base");
    EXPECT_EQ(end->doneCount, 1);
    EXPECT_FALSE(end->offset);
    EXPECT_EQ(piece->tag(), "Untagged");
    EXPECT_EQ(GameManager::Instance().baseObj.size(), 1u);
}

TEST_F(Release, MissingEverythingPutsThePieceBackAndKeepsItSelected) {
    // The first sweep passes through the piece itself; without its collider nothing is in line.
    piece->GetComponent<BoxCollider>()->SetEnabled(false);
    PickMoveRelease({6, 0, 5}, {2, 2});
    EXPECT_EQ(holder->transform().position(), Vector3(0, 0, 5));
    EXPECT_EQ(holder->transform().parent(), &slot->transform());
    // The selection and the pressed flag survive a miss, unlike in the next test, where a hit
    // clears the selection.
    EXPECT_EQ(end->offset.Get(), holder);
    EXPECT_TRUE(end->pressed);
    EXPECT_EQ(end->doneCount, 0);
}

// The board spans x from 2.5 to 3.5, straight ahead of the holder at x = 3, but lacks the "Base"
// tag. Hitting it is enough to stop the return to the slot, yet places nothing.
TEST_F(Release, AHitWithoutAFreeBaseLeavesThePieceWhereItWasLetGo) {
    auto& board = world.CreateObject("board");
    board.transform().SetPosition({3, 0, 9});
    board.AddComponent<BoxCollider>().size = {1, 1, 1};
    PickMoveRelease({3, 0, 5}, {2, 2});
    EXPECT_EQ(holder->transform().position(), Vector3(3, 0, 5));
    // No longer under the slot: the piece stays detached where it was released.
    EXPECT_EQ(holder->transform().parent(), nullptr);
    EXPECT_FALSE(end->offset); // the evaluation ran
    EXPECT_EQ(end->doneCount, 0);
    EXPECT_EQ(near->tag(), "Base");
}

} // namespace
} // namespace GameTesting

namespace GameTesting {
namespace {

// A column of three pieces at the end of the track and a table with two slots.
class Transfer : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        MakeHud();
        MakeInputPanel();
        MakeCamera();
        world.CreateObject("GameManager").AddComponent<GameManager>().woodManager = conveyor;
        end.endGame = world.CreateObject("celebration");
        end.endGame->SetActive(false);
        end.cameraParent = world.CreateObject("view").transform();
        for (int i = 0; i < 2; ++i) {
            auto& slot = world.CreateObject("slot");
            slot.transform().SetParent(&table.transform(), false);
            slot.transform().SetLocalPosition({static_cast<float>(i), 1, 0});
            end.parentList.emplace_back(slot.transform());
        }
        for (int i = 0; i < 3; ++i)
            conveyor.timbers.emplace_back(MakePiece({0, 0, static_cast<float>(i)}));
    }
    WoodManager& conveyor = world.CreateObject("conveyor").AddComponent<WoodManager>();
    EndGame& end = world.CreateObject("end").AddComponent<EndGame>();
    SceneObject& table = world.CreateObject("table");
};

TEST_F(Transfer, LaysTheColumnOnTheSlotsAndContinuesTheRowPastThem) {
    GameManager& gm = GameManager::Instance();
    end.OnTriggerEnd(conveyor.timbers[0]->GetComponent<Collider>());
    ASSERT_EQ(end.list.size(), 3u);
    EXPECT_TRUE(end.endGame->activeSelf());
    EXPECT_EQ(Camera::Main()->transform().parent(), end.cameraParent.Get());
    for (int i = 0; i < 2; ++i) {
        Transform& h = end.list[static_cast<size_t>(i)]->transform();
        EXPECT_EQ(h.parent(), end.parentList[static_cast<size_t>(i)].Get());
        EXPECT_EQ(h.localPosition(), Vector3(0, 0, 0));
        EXPECT_NEAR(h.localScale().x, 0.5f, 1e-5f);
    }
    // The third piece has no slot: it goes on along the row, one slot spacing past the last.
    Transform& third = end.list[2]->transform();
    EXPECT_EQ(third.parent(), &table.transform());
    EXPECT_LT(glm::length(third.position() - Vector3(2, 1, 0)), 1e-5f);
    EXPECT_TRUE(conveyor.timbers.empty());
    Frames(1);
    EXPECT_FALSE(gm.woodManager); // the conveyor is gone, its pieces are not
    EXPECT_TRUE(end.list[0]);
    EXPECT_EQ(CoreKit::InputPanel::Instance().onPointerDownEvent.RuntimeListenerCount(), 1u);
}

// Every piece leaves the end volume in turn; only the first exit starts the phase, so a placement
// made meanwhile still counts and a drag moves the piece once.
TEST_F(Transfer, LaterExitsFromTheEndVolumeChangeNothing) {
    world.CreateObject("canvas").AddComponent<Canvas>();
    end.mouseSensivity = 100; // one world unit per reference-screen unit on this 1536-pixel screen
    std::vector<Ref<Collider>> pieces;
    for (auto& wood : conveyor.timbers)
        pieces.emplace_back(wood->GetComponent<Collider>());
    end.OnTriggerEnd(pieces[0]);
    end.doneCount = 1;
    end.point = 20;
    for (size_t i = 1; i < pieces.size(); ++i)
        end.OnTriggerEnd(pieces[i]);

    EXPECT_EQ(end.doneCount, 1);
    EXPECT_EQ(end.point, 20);
    EXPECT_EQ(end.list.size(), 3u);
    auto& panel = CoreKit::InputPanel::Instance();
    EXPECT_EQ(panel.onPointerDownEvent.RuntimeListenerCount(), 1u);
    EXPECT_EQ(panel.onDragDelta.RuntimeListenerCount(), 1u);
    end.offset = end.list[0];
    const Vector3 before = end.list[0]->transform().position();
    panel.onDragDelta.Invoke(Vector2(3, 0));
    EXPECT_LT(glm::length(end.list[0]->transform().position() - (before + Vector3(3, 0, 0))), 1e-4f);
}

} // namespace
} // namespace GameTesting

namespace GameTesting {
namespace {

// The transfer meets a piece without a holder, or a table without slots: the engine's missing
// reference ends the trigger callback, reported with the component and the callback.
TEST_F(Assembly, TheTransferReportsAMissingHolderOrSlot) {
    struct Case {
        const char* label;
        bool holder;
        int slots;
    };
    for (const Case c : {Case{"no holder", false, 1}, Case{"no slot", true, 0}}) {
        SCOPED_TRACE(c.label);
        for (auto& o : world.RootObjects(world.ActiveScene()))
            world.DestroyNow(*o);
        MakeHud();
        MakeInputPanel();
        MakeCamera();
        auto& gm = world.CreateObject("GameManager").AddComponent<GameManager>();
        auto& conveyor = world.CreateObject("conveyor").AddComponent<WoodManager>();
        gm.woodManager = conveyor;
        auto& volume = world.CreateObject("end");
        auto& box = volume.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        auto& end = volume.AddComponent<EndGame>();
        end.endGame = world.CreateObject("celebration");
        for (int i = 0; i < c.slots; ++i)
            end.parentList.emplace_back(world.CreateObject("slot").transform());
        Wood& piece = c.holder ? MakePiece({0, 0, 0}) : MakeLoosePiece({0, 0, 0});
        conveyor.timbers.emplace_back(piece);
        Frames(2); // inside the volume
        Transform& moved = c.holder ? *piece.transform().parent() : piece.transform();
        moved.SetPosition({0, 0, 10});
        Log::Clear();
        Frames(2); // it leaves
        EXPECT_TRUE(
            Log::Contains(LogLevel::Error, "EndGame.OnTriggerEnd on 'end' failed: missing reference: the Transform"));
    }
}

} // namespace
} // namespace GameTesting
