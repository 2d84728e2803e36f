// The hand that mirrors the touch: its picture by pointer state and its place at depth under the pointer.
#include "GameFixture.h"

#include "game/flow/Hand.h"
#include "platform/render/SpriteRenderer.h"

using namespace Engine;

namespace GameTesting {
namespace {

class HandTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Camera& cam = MakeCamera();
        cam.transform().SetPosition({0, 4.6f, -1.6f});
        cam.transform().SetEulerAngles({30, 0, 0});
        auto& obj = world.CreateObject("Hand");
        hand = &obj.AddComponent<Hand>();
        hand->distance = 3;
        for (const char* name : {"pressed", "released"}) {
            auto& picture = world.CreateObject(name);
            picture.transform().SetParent(&obj.transform(), false);
            // Both left on: the first frame must settle on one.
            hand->handSpriteRenderers.emplace_back(picture.AddComponent<SpriteRenderer>());
        }
        camera = &cam;
    }
    bool Shows(int i) const { return hand->handSpriteRenderers[static_cast<size_t>(i)]->enabled(); }
    // Where the hand's object is on screen, with z its depth in front of the camera.
    Vector3 OnScreen() const { return camera->WorldToScreenPoint(hand->transform().position()); }

    Hand* hand = nullptr;
    Camera* camera = nullptr;
};

TEST_F(HandTest, FollowsThePointerAtDepthAndShowsOnePictureByPointerState) {
    struct Step {
        PointerAction action;
        Vector2 at;
        int shown; // the picture enabled after the frame
    };
    const Step steps[] = {
        {PointerAction::Move, {300, 700}, 1},   // no touch: the released picture
        {PointerAction::Down, {1200, 400}, 0},  // pressed this frame
        {PointerAction::Move, {1400, 1900}, 0}, // held and dragged
        {PointerAction::Up, {1400, 1900}, 1},   // released this frame
        {PointerAction::Down, {0, 0}, 0},       // a corner of the screen
    };
    for (const Step& s : steps) {
        input.Queue({s.action, s.at});
        Frames(1);
        const Vector3 p = OnScreen();
        EXPECT_NEAR(p.x, s.at.x, 0.05f) << s.at.x;
        EXPECT_NEAR(p.y, s.at.y, 0.05f) << s.at.y;
        EXPECT_NEAR(p.z, hand->distance, 1e-4f);
        EXPECT_EQ(Shows(s.shown), true) << static_cast<int>(s.action);
        EXPECT_EQ(Shows(1 - s.shown), false) << static_cast<int>(s.action);
    }
}

TEST_F(HandTest, KeepsItsPlaceInFrontOfAMovingCamera) {
    input.Queue({PointerAction::Move, {768, 1024}});
    Frames(1);
    camera->transform().SetPosition({2, 5, 40});
    Frames(1);
    // The centre of the screen, `distance` along the camera's view.
    const Vector3 expected = camera->transform().position() + camera->transform().forward() * hand->distance;
    EXPECT_LT(glm::length(hand->transform().position() - expected), 1e-3f);
    EXPECT_TRUE(Shows(1));
    EXPECT_FALSE(Shows(0));
}

} // namespace
} // namespace GameTesting
