#include "GameFixture.h"

#include <algorithm>
#include <cstring>

#include "game/stations/Knife.h"
#include "game/stations/Slice.h"
#include "platform/render/ParticleSystem.h"
#include "platform/slicer/Slicer.h"

using namespace Engine;

namespace GameTesting {
namespace {

class KnifeStation : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        MakeHud();
        MakeCamera();
        MakeInputPanel();
        gm = &world.CreateObject("GameManager").AddComponent<GameManager>();
        conveyor = &world.CreateObject("conveyor").AddComponent<WoodManager>();
        conveyor->woodDistance = 1;
    }

    // A knife blade: a thin trigger standing across the track, parked out of the way.
    Knife& MakeKnife(float x, float yawDegrees = 0) {
        auto& o = world.CreateObject("knife");
        o.transform().SetPosition({x, 0, -10});
        o.transform().SetEulerAngles({0, yawDegrees, 0});
        auto& box = o.AddComponent<BoxCollider>();
        box.size = {0.02f, 2, 0.2f};
        box.isTrigger = true;
        return o.AddComponent<Knife>();
    }
    Slice& MakeSlicePiece(const Vector3& at, bool withWood = true) {
        Wood& w = MakePiece(at, {1, 0.5f, 0.5f});
        SceneObject& o = w.sceneObject();
        if (!withWood) world.DestroyNow(w);
        return o.AddComponent<Slice>();
    }
    // Moves the knife through z = `z` and lets every cut finish.
    void Pass(Knife& knife, float z) {
        const Vector3 p = knife.transform().position();
        knife.transform().SetPosition({p.x, p.y, z});
        Frames(1);
        Slicer::Of(world).WaitForWorkers();
        Frames(1);
        knife.transform().SetPosition({p.x, p.y, -10});
        Frames(1);
    }
    std::vector<Wood*> Pieces() {
        std::vector<Wood*> out;
        for (auto& w : world.FindAll<Wood>())
            out.push_back(w.Get());
        std::sort(out.begin(), out.end(),
                  [](Wood* a, Wood* b) { return a->transform().position().x < b->transform().position().x; });
        return out;
    }
    static float Left(const Wood& w) {
        return w.GetComponent<MeshFilter>()->mesh->bounds().Transformed(w.transform().localToWorldMatrix()).min.x;
    }
    static float Right(const Wood& w) {
        return w.GetComponent<MeshFilter>()->mesh->bounds().Transformed(w.transform().localToWorldMatrix()).max.x;
    }

    GameManager* gm = nullptr;
    WoodManager* conveyor = nullptr;
};

// Knife and piece differ in each coordinate, so a value taken from the wrong one would show.
TEST_F(KnifeStation, CollisionPointTakesTheKnifesXAndZAtThePiecesHeight) {
    Knife& knife = MakeKnife(0.3f);
    knife.transform().SetPosition({0.3f, 2, 4});
    Slice& s = MakeSlicePiece({-1, 0.7f, 1});
    const Vector3 p = s.GetCollisionPoint(knife);
    EXPECT_FLOAT_EQ(p.x, 0.3f);
    EXPECT_FLOAT_EQ(p.y, 0.7f);
    EXPECT_FLOAT_EQ(p.z, 4.0f);
}

TEST_F(KnifeStation, AKnifeAtZeroHalvesAPieceAndMarksBothParts) {
    Knife& knife = MakeKnife(0);
    Slice& s = MakeSlicePiece({0, 0, 0});
    Frames(1);
    EXPECT_NE(knife.sliceId, 0);
    Wood& original = *s.GetComponent<Wood>();
    Pass(knife, 0);

    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    Wood& left = *pieces[0];
    Wood& right = *pieces[1];
    EXPECT_EQ(&left, &original); // the sliced object is the negative part
    EXPECT_EQ(left.negOrPos, -1);
    EXPECT_FLOAT_EQ(left.rotationCount, 0);
    EXPECT_EQ(right.negOrPos, 1);
    EXPECT_FLOAT_EQ(right.rotationCount, 180);
    // The parts stand apart by the gap, one half of it on each side of the cut.
    EXPECT_NEAR(Right(left), -Slice::PartingGap / 2, 1e-4);
    EXPECT_NEAR(Left(right), Slice::PartingGap / 2, 1e-4);
    EXPECT_EQ(right.transform().parent(), left.transform().parent());

    // The copy is a workpiece of its own: registered, its own texture, and collected by the conveyor.
    EXPECT_EQ(gm->woods.size(), 2u);
    ASSERT_TRUE(right.texture && left.texture);
    EXPECT_NE(right.texture.Get(), left.texture.Get());
    EXPECT_EQ(right.meshRenderer.Get(), right.GetComponent<MeshRenderer>().Get());
    conveyor->AddList();
    EXPECT_EQ(conveyor->timbers.size(), 2u);
}

// The right part's texture is a copy of the left one's as it is when the parts appear, also when the
// left one is painted while the cut runs.
TEST_F(KnifeStation, TheRightPartCopiesTheTextureAsItIsWhenThePartsAppear) {
    for (bool paintDuringTheCut : {false, true}) {
        SCOPED_TRACE(paintDuringTheCut);
        for (auto& w : world.FindAll<Wood>())
            world.DestroyNow(w->sceneObject());
        Knife& knife = MakeKnife(0);
        Slice& s = MakeSlicePiece({0, 0, 0});
        Frames(1);
        Wood& left = *s.GetComponent<Wood>();
        knife.transform().SetPosition({0, 0, 0});
        Frames(1);
        ASSERT_TRUE(Slicer::Of(world).IsCutting(s));
        if (paintDuringTheCut) left.Paint({0.5f, 0.5f}, Color(0, 0, 1, 1), 1, true);
        Slicer::Of(world).WaitForWorkers();
        Frames(1);
        world.DestroyNow(knife.sceneObject());

        auto pieces = Pieces();
        ASSERT_EQ(pieces.size(), 2u);
        const Texture2D &l = *pieces[0]->texture, &r = *pieces[1]->texture;
        ASSERT_NE(&l, &r);
        ASSERT_EQ(r.width(), l.width());
        ASSERT_EQ(r.height(), l.height());
        EXPECT_EQ(std::memcmp(r.data(), l.data(), size_t(l.width()) * l.height() * 4), 0);
        EXPECT_EQ(l.GetPixel(0, 0) == Color(0, 0, 1, 1), paintDuringTheCut);
    }
}

TEST_F(KnifeStation, ACutBurstsFromTheKnifesSparksAtTheCut) {
    Knife& knife = MakeKnife(0.1f);
    auto& model = world.CreateObject("sparks");
    model.transform().SetParent(&knife.transform(), false);
    auto& sparks = model.AddComponent<ParticleSystem>();
    sparks.emissionRate = 0;
    sparks.playOnAwake = false;
    MakeSlicePiece({0, 0.4f, 0});
    Frames(1);
    EXPECT_EQ(sparks.particleCount(), 0);
    Pass(knife, 0);
    EXPECT_GT(sparks.particleCount(), 0);
    EXPECT_NEAR(model.transform().position().x, 0.1f,
                1e-4); // moved to the cut: the knife's x and z, the piece's height
    EXPECT_NEAR(model.transform().position().y, 0.4f, 1e-4);
}

TEST_F(KnifeStation, TheSameKnifeCutsOnceAndASecondKnifeCutsAgain) {
    Knife& first = MakeKnife(0);
    Knife& second = MakeKnife(0.25f);
    MakeSlicePiece({0, 0, 0});
    Frames(1);
    Pass(first, 0);
    Pass(first, 0); // touching the negative part again: no further cut
    ASSERT_EQ(Pieces().size(), 2u);

    Pass(second, 0); // cuts the positive part (0.05..0.55 after the first parting) at 0.25
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    std::sort(pieces.begin(), pieces.end(), [](Wood* a, Wood* b) { return Left(*a) < Left(*b); });
    EXPECT_EQ(pieces[0]->negOrPos, -1);
    EXPECT_EQ(pieces[1]->negOrPos, -1); // it came from a positive part; the last cut decides
    EXPECT_FLOAT_EQ(pieces[1]->rotationCount, 0);
    EXPECT_EQ(pieces[2]->negOrPos, 1);
    const float g = Slice::PartingGap / 2;
    EXPECT_NEAR(Left(*pieces[1]), 0.05f - g, 1e-4);
    EXPECT_NEAR(Right(*pieces[1]), 0.25f - g, 1e-4);
    EXPECT_NEAR(Left(*pieces[2]), 0.25f + g, 1e-4);
}

TEST_F(KnifeStation, OnlyTheKnifesPositionMattersNotItsRotation) {
    Knife& knife = MakeKnife(-0.2f, 30);
    Slice& s = MakeSlicePiece({0, 0, 0});
    Frames(1);
    Pass(knife, 0);
    auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], s.GetComponent<Wood>().Get());
    EXPECT_NEAR(Right(*pieces[0]), -0.2f - Slice::PartingGap / 2, 1e-4);
    EXPECT_NEAR(Left(*pieces[1]), -0.2f + Slice::PartingGap / 2, 1e-4);
}

TEST_F(KnifeStation, WithoutWoodThePieceIsCutButNotMarked) {
    Knife& knife = MakeKnife(0);
    Slice& s = MakeSlicePiece({0, 0, 0}, false);
    Frames(1);
    Pass(knife, 0);
    auto parts = world.FindAll<Slice>();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(s.hasSliced());
    EXPECT_TRUE(world.FindAll<Wood>().empty());
}

// The wall has the same trigger box as a knife blade and stands in the piece from the start, so
// the missing Knife component is the one thing that prevents a cut.
TEST_F(KnifeStation, AColliderWithoutAKnifeIsIgnored) {
    auto& wall = world.CreateObject("wall");
    wall.transform().SetPosition({0, 0, 0});
    auto& box = wall.AddComponent<BoxCollider>();
    box.size = {0.02f, 2, 0.2f};
    box.isTrigger = true;
    Slice& s = MakeSlicePiece({0, 0, 0});
    Frames(3);
    EXPECT_FALSE(s.hasSliced());
    EXPECT_EQ(world.FindAll<Wood>().size(), 1u);
}

} // namespace
} // namespace GameTesting
