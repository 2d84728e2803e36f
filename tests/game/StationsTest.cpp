#include "GameFixture.h"

#include "game/stations/BlankLook.h"
#include "game/stations/Carver.h"
#include "game/stations/CarverPointTrigger.h"
#include "game/stations/Painter.h"
#include "game/stations/PainterTrigger.h"
#include "game/stations/Polish.h"
#include "game/stations/RotationDoor.h"
#include "game/stations/Saw.h"
#include "game/stations/ShapeShifter.h"
#include "game/stations/ShaperAnimation.h"
#include "platform/core/Random.h"
#include "platform/physics/Lifetime.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

namespace GameTesting {
namespace {

constexpr Color Blue{0, 0, 1, 1};

// Compares quaternions by their dot product, which is the cosine of half the angle between them,
// because different Euler triples can mean the same rotation. The tolerance of 1e-4 lets through
// about 1.6 degrees. The Euler angles serve the failure message.
void ExpectRotation(const Quaternion& actual, const Vector3& eulerDegrees, const char* what) {
    // q and -q are one rotation.
    const Vector3 is = Math::EulerAngles(actual);
    EXPECT_NEAR(std::abs(glm::dot(actual, Math::Euler(eulerDegrees))), 1.0f, 1e-4f)
        << what << " is (" << is.x << ", " << is.y << ", " << is.z << "), wanted (" << eulerDegrees.x << ", "
        << eulerDegrees.y << ", " << eulerDegrees.z << ")";
}

class Stations : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        MakeHud();
        MakeCamera();
        MakeInputPanel();
        // FindAll does not see objects in this unloaded scene, so templates are neither counted as
        // chips nor registered as workpieces.
        templates = &world.CreateUnloadedScene("templates");
        auto& gmObj = world.CreateObject("GameManager");
        gmObj.SetActive(false); // created with an (empty) layout to play
        gm = &gmObj.AddComponent<GameManager>();
        gm->levels.emplace_back(world.CreateObject("level", templates).AddComponent<Level>());
        // Activated after the level is in the list, so the manager finds it when it starts.
        gmObj.SetActive(true);
        line = &world.CreateObject("conveyor").AddComponent<WoodManager>();
        gm->woodManager = *line;
        // The column's motion is not running: holders stay where the stations put them.
        line->speed = {100, 5};
        // Different from slowMotion, so a test can tell a slowed column from a restored one.
        line->firstSpeed = 5;
        line->slowMotion = 1;
        line->woodDistance = 1;
        // Two templates, so that the saw's random pick has a choice to make.
        gm->sawDust = {Chip("dust-a"), Chip("dust-b")};
        // The count is shared by the whole process, so taps from an earlier test would otherwise
        // be included.
        Haptics::ResetCount();
        Random::InitState(7);
    }

    // A chip template that looks after its own lifetime, as the levels author them.
    Ref<Rigidbody> Chip(const std::string& name, float seconds = 0.3f) {
        auto& o = world.CreateObject(name, templates);
        o.AddComponent<SphereCollider>().radius = 0.02f;
        auto& rb = o.AddComponent<Rigidbody>();
        // Without gravity, a chip's velocity after one step comes from the push alone.
        rb.useGravity = false;
        rb.mass = 0.5f;
        o.AddComponent<Lifetime>().seconds = seconds;
        return rb;
    }
    // Counts live chips by their Rigidbody, so it holds only while nothing else in the world has
    // one.
    size_t ChipCount() const { return world.FindAll<Rigidbody>().size(); }
    Collider& ColliderOf(Wood& w) { return *w.GetComponent<Collider>(); }

    // A station without its trigger volume: the tests call its trigger callbacks themselves.
    template <class T> T& MakeStation(const std::string& name) { return world.CreateObject(name).AddComponent<T>(); }
    // A second workpiece in an existing holder.
    Wood& AddPieceTo(Transform& holder, const Vector3& size = {0.5f, 0.5f, 0.5f}) {
        // The piece gets no offset, so it sits at the holder's origin, in the same place as the
        // piece already there.
        auto& piece = world.CreateObject("piece");
        piece.SetTag("Player");
        piece.transform().SetParent(&holder, false);
        piece.AddComponent<MeshFilter>().mesh = Box(size);
        piece.AddComponent<MeshRenderer>().SetSharedMaterial(WoodMaterial());
        piece.AddComponent<BoxCollider>().size = size;
        return piece.AddComponent<Wood>();
    }
    // A template whose root is a workpiece (the shaped form, the carved figure).
    SceneObject& WoodTemplate(const std::string& name, const Vector3& size) {
        // Built like a piece, but with no holder and no Player tag of its own.
        auto& o = world.CreateObject(name, templates);
        o.AddComponent<MeshFilter>().mesh = Box(size);
        o.AddComponent<MeshRenderer>().SetSharedMaterial(WoodMaterial());
        o.AddComponent<BoxCollider>().size = size;
        o.AddComponent<Wood>();
        return o;
    }

    Scene* templates = nullptr;
    GameManager* gm = nullptr;
    WoodManager* line = nullptr;
};

// ---------------------------------------------------------------- saw

class SawStation : public Stations {
protected:
    void SetUp() override {
        Stations::SetUp();
        saw = &MakeStation<Saw>("saw");
        auto& effect = world.CreateObject("sawParticle");
        // Away from the pieces, so a chip's starting point shows that it came from the effect's
        // place.
        effect.transform().SetPosition({0, 5, 0});
        saw->sawParticle = effect;
        // Equal ends fix the pause between bursts at 0.1 s whatever the random draw.
        gm->sawDustCreationRange = {0.1f, 0.1f};
    }
    Saw* saw = nullptr;
};

TEST_F(SawStation, EntryThrowsTheFirstChipAtOnceWithTheDrawsInOrder) {
    Frames(1); // the saw's first frame hides the effect
    EXPECT_FALSE(saw->sawParticle->activeSelf());
    Wood& w = MakePiece({0, 0, 3});
    Frames(1);
    line->timbers = {w};

    // Seeded right before the entry, so that the draws can be repeated below from the same state.
    Random::InitState(42);
    saw->OnTriggerBegin(ColliderOf(w));
    EXPECT_TRUE(w.dontMove);
    EXPECT_TRUE(saw->sawParticle->activeSelf());
    EXPECT_FLOAT_EQ(line->speed.y, line->slowMotion);
    ASSERT_EQ(ChipCount(), 1u);
    EXPECT_EQ(Haptics::TapCount(), 1u);

    // The same draws again: template, rotation, then the three force factors.
    Random::InitState(42);
    // The integer range leaves out its upper end, so this gives 0 or 1, an index into sawDust.
    const int32_t pick = Random::Range(0, 2);
    const Quaternion rotation = Random::Rotation();
    // The three initialisers run from left to right, which keeps the draws in the order the saw
    // makes them. Sideways force may go either way; upward and forward force is at least half
    // strength.
    const float a = Random::Range(-0.5f, 0.5f), b = Random::Range(0.5f, 1.0f), c = Random::Range(0.5f, 1.0f);
    Rigidbody& chip = *world.FindAll<Rigidbody>().front();
    EXPECT_EQ(chip.sceneObject().name(), gm->sawDust[static_cast<size_t>(pick)]->sceneObject().name());
    ExpectRotation(chip.transform().rotation(), Math::EulerAngles(rotation), "chip");
    EXPECT_EQ(chip.transform().position(), Vector3(0, 5, 0));
    Frames(1); // the push lands with the next physics step: force * step / mass
    const Vector3 v = chip.velocity();
    // 0.02 s over a mass of 0.5 makes k equal to 0.04 times the strength.
    const float k = gm->sawDustStrength * 0.02f / 0.5f;
    EXPECT_NEAR(v.x, a * k, 1e-4f);
    EXPECT_NEAR(v.y, b * k, 1e-4f);
    EXPECT_NEAR(v.z, c * k, 1e-4f);

    // Six frames since the entry, 0.12 s: past the second burst at 0.1 s and short of a third at
    // 0.2 s.
    Frames(5); // 0.1 s after the first chip, the second
    EXPECT_EQ(Haptics::TapCount(), 2u);
}

TEST_F(SawStation, TwoPiecesInsideOverlapBurstsAndTheFirstExitStopsThem) {
    Wood& a = MakePiece({0, 0, 3});
    Wood& b = MakePiece({1, 0, 3});
    Frames(1);
    line->timbers = {a, b};
    // A collider with neither the Player tag nor a Wood; the saw must ignore its entry and its
    // exit.
    auto& stranger = world.CreateObject("stranger").AddComponent<BoxCollider>();

    saw->OnTriggerBegin(stranger);
    EXPECT_EQ(ChipCount(), 0u);
    saw->OnTriggerBegin(ColliderOf(a));
    saw->OnTriggerBegin(ColliderOf(b));
    EXPECT_EQ(Haptics::TapCount(), 2u);
    // 0.12 s: each of the two running bursts throws once more, 2 + 2 = 4.
    Frames(6);
    EXPECT_EQ(Haptics::TapCount(), 4u); // both instances keep throwing

    saw->OnTriggerEnd(stranger);
    EXPECT_TRUE(saw->sawParticle->activeSelf());
    // Stopping goes by the routine's name, so one exit ends both instances.
    saw->OnTriggerEnd(ColliderOf(a));
    EXPECT_FALSE(saw->sawParticle->activeSelf());
    EXPECT_FALSE(saw->IsRoutineRunning("SawDustThrowRoutine"));
    // 0.4 s is longer than a chip's lifetime of 0.3 s, and long enough for more bursts if one were
    // still running.
    Frames(20);
    EXPECT_EQ(Haptics::TapCount(), 4u);  // b is still inside, but the bursts have stopped
    EXPECT_EQ(ChipCount(), 0u);          // every chip's own Lifetime took it
    ASSERT_EQ(line->timbers.size(), 2u); // a is back through the re-collection, b still held
    EXPECT_TRUE(b.dontMove);
    EXPECT_FLOAT_EQ(line->speed.y, line->firstSpeed);
}

// Through the engine: the running conveyor carries a piece through the saw's trigger volume.
TEST_F(SawStation, ACarriedPieceMeetsTheSawThroughItsTriggerVolume) {
    auto& volume = saw->sceneObject().AddComponent<BoxCollider>();
    volume.isTrigger = true;
    // Centred at z 1.5, the volume reaches from 1.4 to 1.6. The piece is 0.5 deep, so it touches
    // when its centre is at 1.15 and is clear again after 1.85.
    volume.size = {2, 2, 0.2f};
    saw->transform().SetPosition({0, 0, 1.5f});
    Wood& w = MakePiece({0, 0, 0});
    w.negOrPos = 1;
    // The length of the slide after the exit, in seconds.
    w.timer = 0.1f;
    line->dragSensitivity = 0.5f;
    // Kept from before the ride, because leaving the saw gives the piece another parent, which is
    // how the loop notices the exit.
    Transform& holder = *w.transform().parent();
    Frames(1);
    line->StartGame();

    bool slowed = false;
    // The limit of 400 frames, 8 s, ends the loop if the piece never reaches the far side; the
    // assertion on the parent then fails.
    for (int i = 0; i < 400 && w.transform().parent() == &holder; ++i) {
        Frames(1);
        // Remembered across frames, since the slow speed has been undone by the time the test can
        // check it.
        slowed = slowed || (w.dontMove && line->speed.y == line->slowMotion);
    }
    EXPECT_TRUE(slowed);
    ASSERT_NE(w.transform().parent(), &holder); // it left the saw onto a pivot of its own
    EXPECT_GT(w.transform().position().z, 1.5f);
    // 0.2 s, twice the slide's length, so its completion has run.
    Frames(10);
    EXPECT_FALSE(w.dontMove);
    EXPECT_FLOAT_EQ(line->speed.y, line->firstSpeed);
    ASSERT_EQ(line->timbers.size(), 1u);
    EXPECT_EQ(line->timbers[0], Ref<Wood>(w));
}

struct SlideCase {
    // -1 is the left part of a cut, +1 the right part, 0 a piece that was not cut.
    int32_t negOrPos;
    float timer;
};

class SawSlide : public SawStation, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(SawSlide, ExitSlidesThePieceOnItsOwnPivotAndHandsItBack) {
    const SlideCase c = GetParam();
    Wood& w = MakePiece({0.3f, 0.2f, 3}, {0.5f, 0.6f, 0.5f}); // bounds min x -0.25, centre y 0
    Transform& oldHolder = *w.transform().parent();
    w.negOrPos = c.negOrPos;
    w.timer = c.timer;
    Frames(1);
    line->timbers = {w};
    saw->OnTriggerBegin(ColliderOf(w));
    line->speed.y = 3; // whatever the column does meanwhile, the completion restores firstSpeed

    saw->OnTriggerEnd(ColliderOf(w));
    const float side = static_cast<float>(c.negOrPos);
    Transform& pivot = *w.transform().parent();
    ASSERT_NE(&pivot, &oldHolder);
    EXPECT_EQ(pivot.parent(), nullptr);
    // The pivot's x is the mesh's lower edge, -0.25, times the side: 0.25 for a left part, 0 for
    // an uncut one, -0.25 for a right part. The piece's own x of 0.3 does not enter.
    EXPECT_NEAR(pivot.position().x, -0.25f * side, 1e-6f);
    EXPECT_NEAR(pivot.position().y, 0.0f, 1e-6f);
    EXPECT_NEAR(pivot.position().z, 3.0f, 1e-6f);
    EXPECT_NEAR(w.transform().position().x, 0.3f, 1e-5f); // the piece keeps its world pose
    // During the slide the piece is out of the column and still held, so the conveyor does not
    // pull at it.
    EXPECT_TRUE(line->timbers.empty());
    EXPECT_TRUE(w.dontMove);
    EXPECT_EQ(oldHolder.position(), Vector3(0.3f, 0.2f, 3));

    // Rounded because 0.3f / 0.02f need not come out as exactly 15. The extra frame runs the
    // completion: 11, 1 and 16 frames for the three cases.
    Frames(static_cast<int>(std::lround(c.timer / 0.02f)) + 1); // the slide ends and its completion runs
    // The slide covers 0.5 towards the piece's side: a right part goes from -0.25 to 0.25, a left
    // part from 0.25 to -0.25, and an uncut piece stays at 0.
    EXPECT_NEAR(pivot.position().x, -0.25f * side + 0.5f * side, 1e-5f);
    EXPECT_FALSE(w.dontMove);
    EXPECT_FLOAT_EQ(line->speed.y, line->firstSpeed);
    ASSERT_EQ(line->timbers.size(), 1u); // back in the column through the re-collection
    EXPECT_EQ(line->timbers[0], Ref<Wood>(w));
    EXPECT_EQ(w.transform().localPosition(), Vector3(0, 0, 0));

    Frames(1); // the pivot's zero-duration turn lands on the next update
    // A right part turns by -90 degrees about z, a left part by +90, an uncut one not at all.
    ExpectRotation(pivot.rotation(), {0, 0, -90.0f * side}, "pivot");
    // The re-collection stopped the piece's own zero-duration turn before it landed: the piece keeps
    // the rotation it had on the pivot and lies on its side with it.
    ExpectRotation(w.transform().localRotation(), {0, 0, 0}, "piece");
    EXPECT_NEAR(w.transform().position().x, -0.25f * side + 0.5f * side, 1e-5f);
    // A tween left running would still move the piece after the column has taken it back.
    EXPECT_EQ(Tweens::Of(world).ActiveCount(), 0u);
}

// One case per side; the uncut one also covers a slide of zero length.
INSTANTIATE_TEST_SUITE_P(BySide, SawSlide, ::testing::Values(SlideCase{-1, 0.2f}, SlideCase{0, 0}, SlideCase{+1, 0.3f}),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, so the sign is
                             // written as a word.
                             const int32_t n = info.param.negOrPos;
                             return n < 0 ? std::string("Left") : n > 0 ? std::string("Right") : std::string("Uncut");
                         });

// ---------------------------------------------------------------- carver

TEST_F(Stations, CarverThrowsBurstsOfTwentyAndPutsOneFigurePerLeavingPiece) {
    Carver& carver = MakeStation<Carver>("carver");
    carver.carverPosition = world.CreateObject("chips").transform();
    carver.carverPosition->SetPosition({0, 4, 0});
    carver.figure = WoodTemplate("figure", {0.4f, 0.8f, 0.4f});
    // Far from the origin, so the zero local position checked later shows that the copy was placed
    // and did not keep the template's position.
    carver.figure->transform().SetPosition({9, 9, 9});
    gm->sawDustCreationRange = {0.1f, 0.1f};
    Wood& a = MakePiece({0, 0, 2});
    Transform& holder = *a.transform().parent();
    Wood& b = AddPieceTo(holder);
    Frames(1);
    // Set by hand as if a station were holding the piece, to see the exit release it.
    a.dontMove = true;
    line->timbers = {a};

    carver.OnTriggerBegin(ColliderOf(a));
    carver.OnTriggerBegin(ColliderOf(b));
    // Two entries with a burst of 20 chips each, and one tap per burst.
    EXPECT_EQ(ChipCount(), 40u);
    EXPECT_EQ(Haptics::TapCount(), 2u);

    carver.OnTriggerEnd(ColliderOf(a));
    EXPECT_FALSE(carver.IsRoutineRunning("SawDustThrowRoutine")); // both stop, b still inside
    EXPECT_FALSE(a.dontMove);
    // The piece is hidden and its collider switched off, but its object stays in the holder with
    // its Wood.
    EXPECT_FALSE(a.GetComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(ColliderOf(a).enabled());
    carver.OnTriggerEnd(ColliderOf(b));
    // 0.2 s would hold two more bursts if the routine had survived the first exit.
    Frames(10);
    EXPECT_EQ(Haptics::TapCount(), 2u);
    EXPECT_FLOAT_EQ(line->speed.y, 5.0f);

    std::vector<Transform*> figures;
    // Both pieces are still children of the holder, so whatever else is there must be a figure.
    for (Transform* child : holder.children())
        if (child != &a.transform() && child != &b.transform()) figures.push_back(child);
    ASSERT_EQ(figures.size(), 2u);
    for (Transform* f : figures) {
        EXPECT_EQ(f->localPosition(), Vector3(0, 0, 0));
        EXPECT_TRUE(f->sceneObject().GetComponent<MeshRenderer>()->enabled());
    }
    // Two original pieces and two figures; the figure template is not registered.
    EXPECT_EQ(gm->woods.size(), 4u); // the figures' workpieces register like any other
}

// Figures that carry a BlankLook come out in the blank's wood and paint: one figure per carved blank,
// each in the look of its own blank.
TEST_F(Stations, AFigureTakesTheWoodAndPaintOfTheBlankItReplaced) {
    Carver& carver = MakeStation<Carver>("carver");
    carver.carverPosition = world.CreateObject("chips").transform();
    auto& figure = world.CreateObject("figure", templates);
    figure.AddComponent<MeshFilter>().mesh = Box({0.4f, 0.8f, 0.4f});
    figure.AddComponent<MeshRenderer>().SetSharedMaterial(WoodMaterial());
    figure.AddComponent<BlankLook>();
    figure.AddComponent<Wood>();
    carver.figure = figure;
    Wood& red = MakePiece({0, 0, 2});
    Transform& holder = *red.transform().parent();
    Wood& blue = AddPieceTo(holder);
    red.painting = blue.painting = true;
    Frames(1);
    const Color walnut{0.45f, 0.3f, 0.2f, 1};
    red.GetComponent<MeshRenderer>()->material().SetColor(walnut);
    red.GetComponent<MeshRenderer>()->material().SetFloat("_Metallic", 0.9f);
    red.Paint({0, 1}, Color::Red(), 0, true); // the whole height
    blue.Paint({0, 1}, Blue, 0, true);

    carver.OnTriggerEnd(ColliderOf(red));
    Frames(1);
    carver.OnTriggerEnd(ColliderOf(blue));
    Frames(1);
    std::vector<Wood*> figures;
    for (const Ref<Wood>& w : holder.sceneObject().GetComponentsInSubtree<Wood>())
        if (w.Get() != &red && w.Get() != &blue) figures.push_back(w.Get());
    ASSERT_EQ(figures.size(), 2u);
    const Wood& first = *figures[0];
    const Wood& second = *figures[1];
    ASSERT_TRUE(first.texture && second.texture);
    EXPECT_EQ(first.texture->GetPixel(first.textureArea.x / 2, first.textureArea.y / 2), Color::Red());
    EXPECT_EQ(second.texture->GetPixel(second.textureArea.x / 2, second.textureArea.y / 2), Blue);
    Material& look = first.meshRenderer->material();
    EXPECT_EQ(look.color(), walnut);
    EXPECT_FLOAT_EQ(look.GetFloat("_Metallic"), 0.9f);
    EXPECT_EQ(look.mainTexture(), first.texture); // its own copy, as every workpiece's
    EXPECT_NE(first.texture, red.texture);
}

TEST_F(Stations, MeasuringTriggerWritesTheVisibleCarvedPieceIntoThePaintablePieces) {
    CarverPointTrigger& gauge = MakeStation<CarverPointTrigger>("gauge");
    Wood& carved = MakePiece({0, 0, 0});
    Transform& holder = *carved.transform().parent();
    // The carved figure's mesh: 0.8 high, centred 0.3 above its origin.
    Ref<Mesh> mesh = Box({0.4f, 0.8f, 0.4f});
    std::vector<Vector3> shifted = mesh->vertices();
    // Moves the mesh inside its object, so its bounds run from -0.1 to 0.7 in y: centre 0.3,
    // height 0.8.
    for (auto& v : shifted)
        v.y += 0.3f;
    mesh->SetVertices(std::move(shifted));
    mesh->RecalculateBounds();
    carved.GetComponent<MeshFilter>()->mesh = mesh;
    Wood& painted = AddPieceTo(holder);
    // This flag decides who receives the measurement; the other pieces in the holder keep their
    // scale.
    painted.painting = true;
    Wood& plain = AddPieceTo(holder);
    Frames(1);

    gauge.OnTriggerBegin(ColliderOf(painted)); // a painting piece measures nothing
    carved.GetComponent<MeshRenderer>()->SetEnabled(false);
    gauge.OnTriggerBegin(ColliderOf(carved)); // nor does a hidden one
    // Still the starting value, so neither entry has written anything.
    EXPECT_EQ(painted.scale, Vector2(0, 1));

    carved.GetComponent<MeshRenderer>()->SetEnabled(true);
    gauge.OnTriggerBegin(ColliderOf(carved));
    // scale.x takes the height of the carved mesh's centre and scale.y its full height.
    EXPECT_NEAR(painted.scale.x, 0.3f, 1e-6f);
    EXPECT_NEAR(painted.scale.y, 0.8f, 1e-6f);
    EXPECT_EQ(plain.scale, Vector2(0, 1));
    EXPECT_EQ(carved.scale, Vector2(0, 1));
}

// ---------------------------------------------------------------- shaper

class Shaper : public Stations {
protected:
    void SetUp() override {
        Stations::SetUp();
        shaper = &MakeStation<ShapeShifter>("shaper");
        shaper->minSizeCount = 0.5f;
        shaper->timber = WoodTemplate("shaped", {0.6f, 0.6f, 0.6f});
    }
    ShapeShifter* shaper = nullptr;
};

TEST_F(Shaper, ABigEnoughPieceIsSwappedForTheShapedFormAndItsHolderSinks) {
    // Takes index 0, so the test can see that the shaped form lands at the old piece's index 1.
    Wood& front = MakePiece({0, 0, 5});
    Wood& w = MakePiece({0, 0.3f, 4}, {0.4f, 0.5f, 0.61f}); // mean extent 0.505
    Ref<Wood> old = w;
    Transform& holder = *w.transform().parent();
    // Taken before the swap, since the Wood that leads to them is destroyed while the object and
    // its collider remain.
    SceneObject& oldPiece = w.sceneObject();
    Collider& oldCollider = ColliderOf(w);
    Frames(1);
    line->timbers = {front, w};

    shaper->OnTriggerBegin(ColliderOf(w));
    EXPECT_EQ(Haptics::TapCount(), 1u);
    ASSERT_EQ(line->timbers.size(), 2u);
    // Looked up in the column, because the station makes the copy itself and the test has no other
    // reference to it.
    Ref<Wood> shaped = line->timbers[1];
    ASSERT_NE(shaped, old);
    EXPECT_EQ(shaped->transform().parent(), &holder);
    EXPECT_EQ(shaped->transform().localPosition(), Vector3(0, 0, 0));
    EXPECT_NEAR(holder.position().y, 0.0f, 1e-6f); // the swap sets the holder's height first
    EXPECT_FALSE(w.GetComponent<MeshRenderer>()->enabled());

    // Six frames are 0.12 s, enough for the whole 0.1 s sink.
    Frames(6); // then it sinks within 0.1 s
    EXPECT_NEAR(holder.position().y, -0.4f, 1e-5f);
    EXPECT_FALSE(old); // the old Wood is gone, its hidden object and collider stay
    EXPECT_TRUE(oldCollider.enabled());
    EXPECT_EQ(oldPiece.tag(), "Player");
    EXPECT_EQ(oldCollider.transform().parent(), &holder);
    // The shaped form must be registered once, although both the swap and its own first frame
    // could add it.
    EXPECT_EQ(std::count(gm->woods.begin(), gm->woods.end(), shaped), 1);
}

TEST_F(Shaper, APieceAtTheThresholdIsThrownAwayWithItsHolderAndAHeldOnePasses) {
    Wood& w = MakePiece({0, 0, 4}, {0.4f, 0.5f, 0.6f}); // mean extent exactly 0.5
    Transform& holder = *w.transform().parent();
    // Shares the holder with the first piece, so throwing that one away takes this one too.
    Ref<Wood> first = w, second = AddPieceTo(holder);
    Wood& held = MakePiece({1, 0, 4}, {2, 2, 2});
    Frames(1);
    // The held piece stands between the two that go, so the removal has to leave an entry in the
    // middle of the column.
    line->timbers = {first, held, second};
    held.dontMove = true;

    shaper->OnTriggerBegin(ColliderOf(held));
    // A held piece is released and nothing more: no tap and no swap, although at 2 units a side it
    // would be big enough.
    EXPECT_FALSE(held.dontMove);
    EXPECT_EQ(Haptics::TapCount(), 0u);
    EXPECT_EQ(line->timbers.size(), 3u);

    shaper->OnTriggerBegin(ColliderOf(w));
    EXPECT_EQ(Haptics::TapCount(), 1u);
    ASSERT_EQ(line->timbers.size(), 1u);
    EXPECT_EQ(line->timbers[0], Ref<Wood>(held));
    // Both discarded pieces leave the registry at once; their objects are gone after the next
    // frame.
    ASSERT_EQ(gm->woods.size(), 1u);
    Frames(1);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(holder.sceneObject().activeSelf()); // the holder itself stays
}

TEST_F(Stations, ShaperAnimationEventPlaysTheParticleByName) {
    auto& model = world.CreateObject("shaper model");
    auto& anim = model.AddComponent<ShaperAnimation>();
    auto& fx = world.CreateObject("dust").AddComponent<ParticleSystem>();
    // Switched off so that nothing but the event can set the particles playing.
    fx.playOnAwake = false;
    anim.particle = fx;
    Frames(1);
    ASSERT_FALSE(fx.isPlaying());
    // The event is found by this string, so the operation's registered name has to stay the same.
    EXPECT_TRUE(anim.InvokeOperation("AnimationParticleEvent"));
    EXPECT_TRUE(fx.isPlaying());
}

// ---------------------------------------------------------------- polisher

TEST_F(Stations, PolishersCollectEveryMaterialTheySeeAndRewriteTheirOwnValue) {
    Polish& gold = MakeStation<Polish>("gold");
    gold.metallic = 0.9f;
    Polish& dull = MakeStation<Polish>("dull");
    dull.metallic = 0.2f;
    Ref<Material> authored = WoodMaterial();
    // A material already in the list before the first piece arrives; it is rewritten along with
    // the collected ones.
    gold.materials.push_back(authored);
    Wood& a = MakePiece({0, 0, 0});
    Wood& b = AddPieceTo(*a.transform().parent());
    Frames(1);
    Material& matA = a.GetComponent<MeshRenderer>()->material();
    Material& matB = b.GetComponent<MeshRenderer>()->material();

    gold.OnTriggerBegin(ColliderOf(a));
    // Each entry adds both materials of the holder without looking for duplicates: 1 + 2 + 2 = 5.
    gold.OnTriggerBegin(ColliderOf(b)); // the same holder again: collected twice
    EXPECT_EQ(gold.materials.size(), 5u);
    EXPECT_FLOAT_EQ(authored->GetFloat("_Metallic"), 0.9f);
    EXPECT_FLOAT_EQ(matB.GetFloat("_Metallic"), 0.9f);

    dull.OnTriggerBegin(ColliderOf(a));
    EXPECT_EQ(dull.materials.size(), 2u);
    // Both polishers hold this material, and the last to be entered sets its value.
    EXPECT_FLOAT_EQ(matA.GetFloat("_Metallic"), 0.2f);
    // The authored material is not in the second polisher's list, so it keeps 0.9.
    EXPECT_FLOAT_EQ(authored->GetFloat("_Metallic"), 0.9f);

    // A piece without renderers in its holder still rewrites the whole list.
    Wood& bare = MakePiece({3, 0, 0});
    // With its renderer gone the piece adds no material, so the list stays at 5 and the change of
    // matA from 0.2 back to 0.9 comes from the rewrite alone.
    DestroyNow(*bare.GetComponent<MeshRenderer>());
    gold.OnTriggerBegin(ColliderOf(bare));
    EXPECT_EQ(gold.materials.size(), 5u);
    EXPECT_FLOAT_EQ(matA.GetFloat("_Metallic"), 0.9f);
}

// ---------------------------------------------------------------- painter

class PaintStation : public Stations {
protected:
    void SetUp() override {
        Stations::SetUp();
        station = &MakeStation<PainterTrigger>("painter");
        station->paintColor = WoodMaterial();
        // Red is the colour that counts towards a piece's painted area.
        station->paintColor->SetColor(Color::Red());
        station->paintMaterial = Chip("paint");
        for (float z : {-0.2f, 0.2f}) { // nozzles over v = 0.3 (left) and v = 0.7 (right)
            auto& n = world.CreateObject("nozzle");
            n.transform().SetParent(&station->transform(), false);
            // 2 above the slab. The slab's v is z + 0.5, so -0.2 falls on 0.3 and 0.2 on 0.7.
            n.transform().SetLocalPosition({0, 2, z});
            nozzles.push_back(&n.AddComponent<Painter>());
        }
        // The left nozzle fills from row 0 up to the hit, the other from the hit to the top row.
        nozzles[0]->left = true;
        auto& spray = world.CreateObject("spray");
        spray.transform().SetParent(&station->transform(), false);
        fx = &spray.AddComponent<ParticleSystem>();
    }
    // A paintable piece on layer 6: a flat slab whose texture v runs along world Z over it.
    Wood& Slab(const Vector3& at) {
        auto mesh = std::make_unique<Mesh>("slab");
        mesh->SetVertices({{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
        mesh->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // The corners are ordered so that the cross product of each triangle's edges points up,
        // towards the nozzles.
        mesh->SetTriangles({0, 2, 1, 0, 3, 2});
        mesh->RecalculateBounds();
        auto& holder = world.CreateObject("holder");
        holder.transform().SetPosition(at);
        auto& o = world.CreateObject("slab");
        o.transform().SetParent(&holder.transform(), false);
        o.SetTag("Player");
        // A nozzle's ray counts hits on this layer alone, so a slab on another layer would stay
        // unpainted.
        o.SetLayer(Physics::PaintableLayer);
        o.AddComponent<MeshFilter>().mesh = Ref<Mesh>(&RenderAssets::Of(world).Keep(std::move(mesh)));
        o.AddComponent<MeshRenderer>().SetSharedMaterial(WoodMaterial(64));
        o.AddComponent<MeshCollider>();
        Wood& w = o.AddComponent<Wood>();
        w.painting = true;
        return w;
    }
    // Paint fills whole rows, so any one column, here 5, shows a row's colour.
    static Color Row(const Wood& w, int32_t row) { return w.texture->GetPixel(5, row); }

    PainterTrigger* station = nullptr;
    std::vector<Painter*> nozzles;
    ParticleSystem* fx = nullptr;
};

TEST_F(PaintStation, EveryStepThrowsChipsAndEachNozzlePaintsItsSideOfTheHitRow) {
    Wood& w = Slab({0, 0, 0});
    // In the first frame the station passes its material to the nozzles and its colour to the
    // spray.
    Frames(1);
    for (Painter* n : nozzles)
        EXPECT_EQ(n->colorMaterial, station->paintColor);
    EXPECT_EQ(fx->startColor, Color::Red());

    station->OnTriggerStay(ColliderOf(w));
    EXPECT_EQ(ChipCount(), 40u);
    EXPECT_EQ(Haptics::TapCount(), 1u);
    // Samples the first and the last chip of the burst: both lie flat at the station's height,
    // within a circle of radius 1/3.
    for (Rigidbody* chip : {world.FindAll<Rigidbody>().front().Get(), world.FindAll<Rigidbody>().back().Get()}) {
        Vector3 p = chip->transform().position();
        EXPECT_LE(p.x * p.x + p.z * p.z, 1.0f / 9.0f + 1e-6f);
        EXPECT_EQ(p.y, 0.0f);
    }
    // Left nozzle over v = 0.3 (row 19.2): rows 0..18; right nozzle over v = 0.7 (row 44.8): rows 44..63.
    for (int32_t row : {0, 18, 44, 63})
        EXPECT_EQ(Row(w, row), Color::Red()) << row;
    // The rows next to the two bands, which catches a band that is one row too wide.
    for (int32_t row : {19, 43})
        EXPECT_NE(Row(w, row), Color::Red()) << row;
    // The area spans both bands and so includes the unpainted rows 19 to 43 between them.
    EXPECT_EQ(w.paintArea, Vector2Int(0, 64));
}

TEST_F(PaintStation, OnlyTheFirstLayerSixHitCountsAndOtherCollidersAreLeftAlone) {
    Wood& w = Slab({0, 0, 0});
    // Over the left nozzle's line a layer-6 board; over the right one a board on the default layer.
    for (float z : {-0.2f, 0.2f}) {
        auto& board = world.CreateObject("board");
        // At height 1, between the nozzles at 2 and the slab at 0, so each board stands in one
        // ray's way.
        board.transform().SetPosition({0, 1, z});
        board.AddComponent<BoxCollider>().size = {0.2f, 0.05f, 0.2f};
        // The board on the paintable layer takes the left ray's hit and the slab gets no paint
        // there; the right ray passes the other board and reaches the slab.
        if (z < 0) board.SetLayer(Physics::PaintableLayer);
    }
    auto& stranger = world.CreateObject("stranger");
    stranger.SetTag("Player");
    stranger.AddComponent<MeshRenderer>();
    auto& strangerBox = stranger.AddComponent<BoxCollider>();
    // A complete paintable slab apart from its tag, so the tag must be what keeps the station from
    // reacting.
    Wood& untagged = Slab({0, 0, 5});
    untagged.sceneObject().SetTag("Untagged");
    Frames(1);
    // Changed after the first frame: the nozzles hold the material itself, so they paint with the
    // new colour.
    station->paintColor->SetColor(Blue); // a wrong colour: pixels but no band

    station->OnTriggerStay(ColliderOf(untagged));
    EXPECT_EQ(ChipCount(), 0u);
    station->OnTriggerStay(strangerBox); // no Wood of its own: chips still fly, rays still paint
    EXPECT_EQ(ChipCount(), 40u);
    EXPECT_EQ(Haptics::TapCount(), 1u);
    EXPECT_NE(Row(w, 0), Blue);
    EXPECT_EQ(Row(w, 63), Blue);
    // Still the empty area: blue reached the pixels but does not count as correct paint.
    EXPECT_EQ(w.paintArea, Vector2Int(64, 0));
}

TEST_F(PaintStation, AHiddenPieceLosesItsColliderAndGetsNothing) {
    Wood& w = Slab({0, 0, 0});
    Frames(1);
    w.GetComponent<MeshRenderer>()->SetEnabled(false);
    station->OnTriggerStay(ColliderOf(w));
    // Switching the collider off ends the contact, so the hidden piece causes no further work in
    // later steps.
    EXPECT_FALSE(ColliderOf(w).enabled());
    EXPECT_EQ(ChipCount(), 0u);
    EXPECT_EQ(Haptics::TapCount(), 0u);
    EXPECT_EQ(w.paintArea, Vector2Int(64, 0));
}

// ---------------------------------------------------------------- rotation door

TEST_F(Stations, RotationDoorTurnsByTheCutSideAndOnlyTheHeadChangesTheSpacing) {
    RotationDoor& door = MakeStation<RotationDoor>("door");
    RotationDoor& second = MakeStation<RotationDoor>("door 2");
    struct Case {
        int32_t negOrPos;
        Vector3 holderAngles;
    };
    const Case cases[] = {{0, {0, 90, 0}}, {-1, {0, 90, 90}}, {+1, {0, 90, -90}}};
    std::vector<Wood*> pieces;
    for (const Case& c : cases) {
        // Each piece has a holder of its own, since the door turns holders and a shared one would
        // mix the cases.
        Wood& w = MakePiece({static_cast<float>(pieces.size()), 0, 0});
        w.negOrPos = c.negOrPos;
        pieces.push_back(&w);
    }
    Frames(1);

    // An empty column has no head to compare with, so the entry turns the piece but leaves the
    // spacing alone.
    door.OnTriggerBegin(ColliderOf(*pieces[0])); // the column is empty: no spacing change
    EXPECT_FLOAT_EQ(line->woodDistance, 1.0f);
    line->timbers = {*pieces[0], *pieces[1], *pieces[2]};
    door.OnTriggerBegin(ColliderOf(*pieces[1]));
    door.OnTriggerBegin(ColliderOf(*pieces[2]));
    EXPECT_FLOAT_EQ(line->woodDistance, 1.0f);
    door.OnTriggerBegin(ColliderOf(*pieces[0])); // the head, entering twice
    EXPECT_FLOAT_EQ(line->woodDistance, 0.75f);
    // Set back to 1, so that a change by the second door can be seen.
    line->woodDistance = 1;
    second.OnTriggerBegin(ColliderOf(*pieces[0]));
    EXPECT_FLOAT_EQ(line->woodDistance, 0.75f);
    // Read without running a frame: the pieces' own turn takes effect at once and is the same for
    // every side.
    for (Wood* w : pieces)
        ExpectRotation(w->transform().localRotation(), {0, -90, 90}, "piece");

    // 0.52 s for the holders, whose turn is spread over time. The first piece entered three times
    // and still ends at 90 degrees, so repeated entries do not add up.
    Frames(26);
    for (size_t i = 0; i < pieces.size(); ++i)
        ExpectRotation(pieces[i]->transform().parent()->rotation(), cases[i].holderAngles, "holder");
}

} // namespace
} // namespace GameTesting
