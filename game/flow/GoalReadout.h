// The level's goal at its start: a short line and, where colour matters, a swatch of the paint to
// take, read from the LevelGoal on the level's root; shown with the start panel and a little after the
// first touch, so a quick start still sees it. Depends on game/flow (GameManager, LevelGoal) and platform/ui.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

class LevelGoal;

class GoalReadout : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> startPanel;  // authored: the goal shows while this is active
    Engine::Ref<Engine::SceneObject> plate;       // authored: the goal line's plate, shown and hidden here
    Engine::Ref<Engine::TextLabel> text;          // authored: the goal line
    Engine::Ref<Engine::SceneObject> swatchPlate; // authored: shown only when colour matters
    Engine::Ref<Engine::Image> swatch;            // authored: tinted with the colour to take
    float linger = 2.5f;                          // seconds of real time the goal stays after the first touch
    float swatchInset = 120;                      // canvas units the line moves right to clear the swatch
    float sinceStart = 0;                         // seconds since the start panel closed

    void Reflect(Engine::Fields& f) override;
    void OnFrame() override;

    // The goal on the root of the level this scene load plays, or empty.
    static Engine::Ref<LevelGoal> CurrentGoal();
    // Whether a swatch colour asks for a colour at all.
    static bool ShowsSwatch(const Engine::Color& swatch) { return swatch.a > 0; }

private:
    Engine::Vector2 textRest_{0, 0}; // the line's authored anchored position and size delta
    Engine::Vector2 textSize_{0, 0};
    bool hasRest_ = false;
};
