// The table's lesson: on a level whose goal has a table hint, a line at the table and a hand that
// presses the first free piece, carries it to the free base nearest it and lets go, over and over,
// until the first piece is placed. It steps aside while the player drags, so it never covers the
// dragged piece. Depends on game/flow (GameManager, GoalReadout, LevelGoal), game/assembly (EndGame),
// platform/render (Camera) and platform/ui.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/TextLabel.h"

class TableHint : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> plate;  // authored: the hint line's plate
    Engine::Ref<Engine::TextLabel> text;     // authored: the hint line
    Engine::Ref<Engine::SceneObject> hand;   // authored: a hand picture with a RectTransform, fingertip at its pivot
    Engine::Ref<Engine::Object> pressSprite; // authored: the hand's picture while it carries the piece
    Engine::Ref<Engine::Object> pointSprite; // authored: while it does not
    float period = 2.2f;                     // seconds of real time for one demonstration
    float elapsed = 0;

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;

    // Along one demonstration, at share `t` of its period: how far the hand has come from the piece to
    // the base (0 to 1) and whether it presses.
    struct Pose {
        float along = 0;
        bool pressed = false;
    };
    static Pose At(float t);

private:
    void ShowHand(bool shown);
};
