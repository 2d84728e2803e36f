#include "GameFixture.h"

#include "game/line/BeltRest.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

namespace GameTesting {
namespace {

// The tables fit weight * (count - index) / count, capped at 1: for weight 2 and index 3 that is 2
// * 1 / 4 = 0.5, while index 1 would give 1.5 and is held at 1.
TEST(GameConveyor, HoldersFollowWithFallingWeights) {
    const float a[] = {0.8f, 0.6f, 0.4f, 0.2f};
    const float b[] = {1.0f, 1.0f, 1.0f, 0.5f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(WoodManager::FollowWeight(0.8f, i, 4), a[i]);
        EXPECT_FLOAT_EQ(WoodManager::FollowWeight(2.0f, i, 4), b[i]);
    }
}

class Line : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        MakeHud();
        MakeCamera();
        MakeInputPanel();
        gm = &world.CreateObject("GameManager").AddComponent<GameManager>();
        conveyor = &world.CreateObject("conveyor").AddComponent<WoodManager>();
        conveyor->speed = {100, 5};
        conveyor->clamp = 2;
        conveyor->dragSensitivity = 0.8f;
        conveyor->woodDistance = 1;
    }
    GameManager* gm = nullptr;
    WoodManager* conveyor = nullptr;
};

TEST_F(Line, ReCollectionReversesRegistrationAndThrowsThinPiecesOff) {
    Ref<Wood> a = MakePiece({0, 0, 0});
    Ref<Wood> b = MakePiece({2, 0, 0});
    Ref<Wood> thin = MakePiece({1, 0, 0}, {0.5f, 0.5f, 0.05f});
    Frames(1); // first frames register the pieces
    ASSERT_EQ(gm->woods.size(), 3u);
    // Read before StartGame, because the throw begins there and moves the piece from this place.
    Vector3 thinStart = thin->transform().localPosition();

    conveyor->StartGame();
    ASSERT_EQ(conveyor->timbers.size(), 2u);
    // Registered as a, b, thin, and collected with the latest kept piece in front: b, then a.
    EXPECT_EQ(conveyor->timbers[0], b);
    EXPECT_EQ(conveyor->timbers[1], a);
    // The thin piece leaves the registry as well as the column, so a later collection does not
    // pick it up.
    ASSERT_EQ(gm->woods.size(), 2u);
    EXPECT_EQ(Camera::Main()->transform().parent(), &conveyor->transform());

    Frames(50); // 1 s: the tween is done, the Wood still there
    EXPECT_TRUE(thin);
    Vector3 moved = thin->transform().localPosition() - thinStart;
    EXPECT_NEAR(moved.x, -0.5f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.5f, 1e-4f);
    EXPECT_NEAR(moved.z, 5.0f, 1e-4f);
    // In all 101 frames, 2.02 s: the thrown piece outlives its tween by about a second.
    Frames(51);
    EXPECT_FALSE(thin);
}

// The pieces register as a, thin, b. Taking thin out makes the running collection pass over b, so
// the column holds a alone until AddList runs again. Here the piece is thin along x; in the test
// above it is thin along z.
TEST_F(Line, TheEntryAfterAThrownOffPieceWaitsForTheNextReCollection) {
    Ref<Wood> a = MakePiece({0, 0, 0});
    Ref<Wood> thin = MakePiece({1, 0, 0}, {0.05f, 0.5f, 0.5f});
    Ref<Wood> b = MakePiece({2, 0, 0});
    Frames(1);
    conveyor->StartGame();
    ASSERT_EQ(conveyor->timbers.size(), 1u);
    EXPECT_EQ(conveyor->timbers[0], a);
    conveyor->AddList();
    ASSERT_EQ(conveyor->timbers.size(), 2u);
    EXPECT_EQ(conveyor->timbers[0], b);
}

TEST_F(Line, ConveyorAdvancesPerStepAndHoldersCloseOnTheirSlots) {
    Ref<Wood> a = MakePiece({0, 0.5f, 0});
    Ref<Wood> b = MakePiece({0, 0.5f, 0});
    Frames(1);
    conveyor->StartGame(); // the first pass runs at once
    // A speed of 5 gives 0.05 per pass, so one unit of speed.y is worth 0.01.
    EXPECT_NEAR(conveyor->transform().position().z, 0.05f, 1e-6f);
    // Holder of index 1 closes a tenth of the way to its slot, 1 ahead of the conveyor.
    EXPECT_NEAR(a->transform().parent()->position().z, (0.05f + 1.0f) * 0.1f, 1e-5f);
    // Closing on the slot changes z and leaves the holder's height alone.
    EXPECT_NEAR(a->transform().parent()->position().y, 0.5f, 1e-6f);
    Frames(1); // one physics step
    EXPECT_NEAR(conveyor->transform().position().z, 0.10f, 1e-5f);
    conveyor->speed.y = conveyor->slowMotion = 2;
    Frames(1);
    // Speed 2 adds 0.02 to the 0.10 reached before.
    EXPECT_NEAR(conveyor->transform().position().z, 0.12f, 1e-5f);
}

TEST_F(Line, DragIsClampedAndFrozenWhileAPieceIsHeld) {
    Ref<Wood> a = MakePiece({0, 0, 0});
    Frames(1);
    conveyor->StartGame();
    // speed x = 100: one unit of drag moves the conveyor one unit sideways.
    conveyor->Drag({1.5f, 9});
    EXPECT_NEAR(conveyor->transform().position().x, 1.5f, 1e-6f);
    conveyor->Drag({100, 0});
    EXPECT_FLOAT_EQ(conveyor->transform().position().x, 2.0f);
    a->dontMove = true;
    conveyor->Drag({-1, 0});
    EXPECT_FLOAT_EQ(conveyor->transform().position().x, 2.0f);
    a->dontMove = false;
    CoreKit::InputPanel::Instance().onDragDelta.Invoke({-100, 0});
    EXPECT_FLOAT_EQ(conveyor->transform().position().x, -2.0f);
}

TEST_F(Line, ChangeListElementSwapsInPlace) {
    Ref<Wood> a = MakePiece({0, 0, 0});
    Ref<Wood> b = MakePiece({0, 0, 0});
    Frames(1);
    conveyor->StartGame();
    Ref<Wood> shaped = MakePiece({3, 1.5f, 4});
    conveyor->ChangeListElement(a, shaped);
    ASSERT_EQ(conveyor->timbers.size(), 2u);
    EXPECT_EQ(conveyor->timbers[1], shaped);
    // The newcomer's holder keeps its x and z but its height goes from 1.5 to 0.
    EXPECT_EQ(shaped->transform().parent()->position(), Vector3(3, 0, 4));
    // The old piece leaves the registry at once, while its Wood lives until the frame ends.
    EXPECT_EQ(std::count(gm->woods.begin(), gm->woods.end(), a), 0);
    Frames(1);
    EXPECT_FALSE(a);
    conveyor->ChangeListElement(a, b); // not in the column: nothing changes
    EXPECT_EQ(conveyor->timbers[0], b);
}

TEST_F(Line, APieceWithoutAHolderIsAMissingReference) {
    Ref<Wood> held = MakePiece({0, 0, 0});
    Ref<Wood> loose = MakeLoosePiece({1, 0, 0});
    Frames(1);
    Log::Clear();
    conveyor->StartGame(); // the motion's first pass meets the loose piece
    EXPECT_TRUE(Log::Contains(
        LogLevel::Error, "WoodManager.routine MoveRoutine on 'conveyor' failed: missing reference: the Transform"));
    EXPECT_FALSE(conveyor->IsRoutineRunning("MoveRoutine"));

    Ref<Wood> newcomer = MakeLoosePiece({2, 0, 0});
    EXPECT_THROW(conveyor->ChangeListElement(held, newcomer), MissingReference);
    EXPECT_EQ(std::count(conveyor->timbers.begin(), conveyor->timbers.end(), held), 1);
    EXPECT_EQ(std::count(gm->woods.begin(), gm->woods.end(), held), 1);
}

struct PaintCase {
    float v;
    Color color;
    bool side;
    // The tracked area is (first row, end row) and grows to span old area and new band: x is the
    // smaller start, y the larger end. From {0, 32}, a band over rows 48 to 63 gives {0, 64},
    // although rows 32 to 47 were not painted.
    Vector2Int before, after;
    int32_t firstRow, rowCount; // rows that change colour
};

TEST_F(Line, PaintFillsBandsAndTracksTheCorrectOne) {
    Wood& w = MakePiece({0, 0, 0});
    Frames(1);
    ASSERT_EQ(w.textureArea, Vector2Int(64, 64));
    // An empty area starts at the top row and ends at 0, so the first band replaces both values.
    EXPECT_EQ(w.paintArea, Vector2Int(64, 0));
    EXPECT_EQ(w.scale, Vector2(0, 1));
    EXPECT_EQ(w.meshRenderer->material().mainTexture(), w.texture);

    const Color red = Color::Red(), blue{0, 0, 1, 1};
    // With side true a stroke fills from row 0 up to v, otherwise from v to the top row. Red is
    // the piece's correct colour; blue changes pixels but not the area. The 1e30 cases need v
    // bounded before it becomes a row number, since converting a float outside the integer range
    // is undefined.
    const PaintCase cases[] = {
        {0.5f, red, true, {64, 0}, {0, 32}, 0, 32},
        {0.75f, red, false, {0, 32}, {0, 64}, 48, 16},
        {0.25f, blue, false, {0, 64}, {0, 64}, 16, 48},
        {0.0f, red, true, {64, 0}, {0, 0}, 0, 0},
        {1.0f, red, false, {10, 0}, {10, 64}, 64, 0},
        // Outside 0..1 the band ends at the texture's edges, as the painted rows do.
        {1.5f, red, true, {64, 0}, {0, 64}, 0, 64},
        {-0.5f, red, false, {10, 0}, {0, 64}, 0, 64},
        {1e30f, red, true, {64, 0}, {0, 64}, 0, 64},
        {-1e30f, red, true, {64, 0}, {0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        w.paintArea = c.before;
        w.texture->FillRows(0, 64, Color::White());
        // Sends the white reset now, so that the upload count checked below belongs to Paint.
        w.texture->Apply();
        w.Paint({0.3f, c.v}, c.color, 0, c.side);
        EXPECT_EQ(w.paintArea, c.after) << c.v;
        EXPECT_EQ(w.texture->LastUploadRowCount(), c.rowCount) << c.v << ": only the rows that change go up";
        // The same stroke again finds every row in its colour: nothing is written or sent.
        const int64_t sent = w.texture->TotalUploadedRows();
        w.Paint({0.3f, c.v}, c.color, 0, c.side);
        EXPECT_EQ(w.paintArea, c.after) << c.v;
        EXPECT_EQ(w.texture->TotalUploadedRows(), sent) << c.v;
        EXPECT_LE(EndGame::PiecePoints(w), 40) << c.v;
        // Whole rows are filled whatever u is, so one column, here 17, stands for the row.
        for (int32_t row = 0; row < 64; ++row) {
            bool painted = row >= c.firstRow && row < c.firstRow + c.rowCount;
            EXPECT_EQ(w.texture->GetPixel(17, row), painted ? c.color : Color::White()) << c.v << " row " << row;
        }
    }
}

TEST_F(Line, PiecesOfOneTemplatePaintIndependently) {
    Wood& a = MakePiece({0, 0, 0});
    Wood& b = MakePiece({1, 0, 0});
    Frames(1);
    a.Paint({0, 0.5f}, Color::Red(), 0, true);
    EXPECT_NE(a.texture, b.texture);
    EXPECT_EQ(a.texture->GetPixel(0, 0), Color::Red());
    EXPECT_NE(b.texture->GetPixel(0, 0), Color::Red());
    // The copy belongs to the piece: it goes with the piece, not with the world.
    Ref<Texture2D> copy = a.texture;
    // The Ref turns null when the texture is freed, which lets the test see that the copy's life
    // ends with its piece.
    DestroyNow(a.sceneObject());
    Frames(1); // removed objects are freed at the end of the frame
    EXPECT_FALSE(copy);
    EXPECT_TRUE(b.texture);
}

} // namespace
} // namespace GameTesting

namespace GameTesting {
namespace {

// Pieces of a running column stand on the belt whatever their holders do; the table gets them back
// as the stations placed them.
TEST_F(Line, BeltRestStandsPiecesOnTheBeltWhileTheColumnRuns) {
    world.CreateObject("belt rest").AddComponent<BeltRest>();
    gm->woodManager = *conveyor;
    Ref<Wood> sunk = MakePiece({0, -0.4f, 0});  // a press holds its holder below the belt
    Ref<Wood> raised = MakePiece({2, 0.6f, 0}); // a door turned it about its middle, clear of the belt
    Ref<Wood> hidden = MakePiece({-2, -0.4f, 0});
    Frames(1);
    hidden->meshRenderer->SetEnabled(false);
    Frames(1);
    const auto bottom = [](const Ref<Wood>& w) { return w->meshRenderer->worldBounds().min.y; };
    EXPECT_NEAR(bottom(sunk), -0.65f, 1e-5f); // nothing moves before the run
    conveyor->timbers = {sunk, raised, hidden};
    Frames(1);
    EXPECT_NEAR(bottom(sunk), 0, 1e-4f);
    EXPECT_NEAR(bottom(raised), 0, 1e-4f);
    EXPECT_NEAR(sunk->transform().parent()->position().y, -0.4f, 1e-6f); // the holder stays where it was put
    EXPECT_EQ(hidden->transform().localPosition(), Vector3(0, 0, 0));

    // A station places the piece anew: that place is kept, the height still meets the belt.
    sunk->transform().SetLocalPosition({0.1f, 0, 0});
    Frames(1);
    EXPECT_NEAR(sunk->transform().localPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(bottom(sunk), 0, 1e-4f);

    // A carved or shaped blank, hidden in its holder, goes back to its place at once.
    raised->meshRenderer->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(raised->transform().localPosition(), Vector3(0, 0, 0));

    conveyor->timbers.clear(); // the table takes the column
    Frames(1);
    EXPECT_EQ(sunk->transform().localPosition(), Vector3(0.1f, 0, 0));
}

} // namespace
} // namespace GameTesting
