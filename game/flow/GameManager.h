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
    std::vector<Engine::Ref<Wood>> woods;
    std::vector<Engine::Ref<Engine::SceneObject>> baseObj;
    std::vector<Engine::Ref<Engine::SceneObject>> oldBaseList;
    int32_t totalPoint = 0;
    Engine::Ref<EndGame> endgame;
    Engine::Ref<WoodManager> woodManager;
    std::vector<Engine::Ref<Level>> levels;
    Engine::Ref<Level> currentLevel;
    int32_t levelCount = 0;
    int32_t repeatLevel = 0;
    int32_t finishPoint = 0;
    std::vector<Engine::Ref<Engine::Rigidbody>> sawDust;
    float sawDustStrength = 100;
    Engine::Vector2 sawDustCreationRange{0.25f, 0.75f};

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
