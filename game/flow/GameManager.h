// The game controller: the level counter, the choice and instantiation of the level layout, the
// registry of workpieces, win and loss with their reports, and the pieces carried into the next level.
// Depends on game/flow (Level, UIManager, Analytics), game/line (Wood, WoodManager), game/assembly
// (EndGame), corekit/patterns and corekit/input, and platform services, physics and ui.
#pragma once

#include <string>
#include <vector>

#include "corekit/patterns/MonoSingleton.h"
#include "game/flow/Level.h"
#include "platform/physics/Rigidbody.h"

class Wood;
class WoodManager;
class EndGame;

class GameManager : public CoreKit::MonoSingleton<GameManager> {
public:
    std::vector<Engine::Ref<Wood>> woods;                      // the registry: every workpiece, by its first frame
    std::vector<Engine::Ref<Engine::SceneObject>> baseObj;     // finished pieces: carried in ("Old") and placed here
    std::vector<Engine::Ref<Engine::SceneObject>> oldBaseList; // the layout's "OldBase" markers for carried pieces
    int32_t totalPoint = 0;                                    // the level's score in percent, written at a win
    Engine::Ref<EndGame> endgame;                              // the level's assembly table; nothing reads it
    Engine::Ref<WoodManager> woodManager;                      // the conveyor, as the stations and the table reach it
    std::vector<Engine::Ref<Level>> levels;                    // authored: the level layout templates, in play order
    Engine::Ref<Level> currentLevel;                           // the layout this scene load instantiated
    int32_t levelCount = 0;                                    // the counter read at creation, 0 first; shown plus one
    int32_t repeatLevel = 0;                                   // authored: replaces template 0 on every later pass
    int32_t finishPoint = 0;                                   // authored; nothing depends on it
    std::vector<Engine::Ref<Engine::Rigidbody>> sawDust;       // authored: chip templates, picked at random per chip
    float sawDustStrength = 100;                               // scale of the push every chip gets
    Engine::Vector2 sawDustCreationRange{0.25f, 0.75f};        // seconds between chip bursts, drawn from [x, y]

    void Reflect(Engine::Fields& f) override;
    void OnCreate() override;
    void OnFirstFrame() override;

    void CreateLevel();
    void Initialize();
    void Add(Wood& newElement);
    void LevelWin();
    void LevelLose();
    void SelectObjects();
    void FindObjects();
    void StartGame();

    // The decimal text of levelCount + 1, as the HUD shows and analytics reports it.
    std::string LevelIdentifier() const;
    // The index into `levels` that a counter plays.
    static size_t TemplateIndex(int32_t levelCount, size_t templates, int32_t repeatLevel);
};
