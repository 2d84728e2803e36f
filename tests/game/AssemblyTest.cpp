#include "GameFixture.h"

using namespace Engine;

namespace GameTesting {
namespace {

TEST(GameScore, AverageOfPlacedPiecesPlus65AtMost100) {
    struct Case {
        int32_t point, placed, score;
    };
    const Case cases[] = {{50, 2, 90}, {0, 3, 65}, {105, 3, 100}, {70, 2, 100}, {-40, 2, 45}, {0, 0, 65}, {7, 2, 68}};
    for (const auto& c : cases) EXPECT_EQ(EndGame::Score(c.point, c.placed), c.score) << c.point << "/" << c.placed;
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
    for (int i = 0; i < 3; ++i) end.baseList.emplace_back(world.CreateObject("base").transform());
    for (int i = 0; i < 3; ++i) end.list.emplace_back(world.CreateObject("holder"));

    end.StartInput();
    end.doneCount = 3; // the last piece took the last base: both tests hold, the win counts
    end.point = 50;
    end.CalculateDoneCount();
    EXPECT_EQ(gm.totalPoint, 81);
    EXPECT_EQ(UIManager::Instance().point->text, "%81");
    EXPECT_TRUE(UIManager::Instance().generalPanels[1]->activeSelf());
    EXPECT_EQ(KeyValueStore::GetInt("LEVEL"), 1);
    EXPECT_EQ(CoreKit::InputPanel::Instance().OnDragDelta.RuntimeListenerCount(), 0u);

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
