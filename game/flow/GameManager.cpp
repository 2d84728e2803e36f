#include "game/flow/GameManager.h"

#include <algorithm>
#include <limits>

#include "corekit/input/InputPanel.h"
#include "game/assembly/EndGame.h"
#include "game/audio/GameSounds.h"
#include "game/flow/UIManager.h"
#include "game/flow/detail/Analytics.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "platform/reflect/DeferredTemplateAttribute.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Renderer.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/EventTrigger.h"

using namespace Engine;

void GameManager::Reflect(Fields& f) {
    f("woods", woods);
    f("baseObj", baseObj);
    f("oldBaseList", oldBaseList);
    f("totalPoint", totalPoint);
    f("endgame", endgame);
    f("woodManager", woodManager);
    f("levels", levels, DeferredTemplateAttribute()); // a run plays one or two of them
    f("currentLevel", currentLevel);
    f("levelCount", levelCount);
    f("repeatLevel", repeatLevel);
    f("finishPoint", finishPoint);
    f("sawDust", sawDust);
    f("sawDustStrength", sawDustStrength);
    f("sawDustCreationRange", sawDustCreationRange);
    f.Operation("CreateLevel", [this] { CreateLevel(); });
    f.Operation("Initialize", [this] { Initialize(); });
    f.Operation("LevelWin", [this] { LevelWin(); });
    f.Operation("LevelLose", [this] { LevelLose(); });
    f.Operation("SelectObjects", [this] { SelectObjects(); });
    f.Operation("FindObjects", [this] { FindObjects(); });
    f.Operation("StartGame", [this] { StartGame(); });
}

void GameManager::OnCreate() {
    Time::SetTargetFrameRate(60);
    // The 3D scene gets at most the pixels of the reference canvas: a bigger screen draws it at that
    // many and scales it up, while the HUD keeps the screen's own pixels. A software rasteriser pays
    // about as much for the scaling pass as for the pixels a milder scale would save, so the
    // reference size itself is drawn whole.
    if (Renderer* renderer = world().Get<Renderer>()) renderer->SetSceneScale(1, int64_t{540} * 960);
    CreateLevel();
    FindObjects();
    if (!GetComponent<GameSounds>()) sceneObject().AddComponent<GameSounds>(); // unless the scene authors it
}

void GameManager::OnFirstFrame() { Initialize(); }

// Widened before adding, so the largest counter gives 2147483648 instead of overflowing.
std::string GameManager::LevelIdentifier() const { return std::to_string(static_cast<int64_t>(levelCount) + 1); }

size_t GameManager::TemplateIndex(int32_t levelCount, size_t templates, int32_t repeatLevel) {
    // A negative counter (CreateLevel never passes one) plays as the first level.
    int64_t count = std::max<int64_t>(levelCount, 0);
    size_t r = static_cast<size_t>(count % static_cast<int64_t>(templates));
    if (count != 0 && r == 0)
        return repeatLevel >= 0 && static_cast<size_t>(repeatLevel) < templates ? static_cast<size_t>(repeatLevel) : 0;
    return r;
}

void GameManager::CreateLevel() {
    // The game stores only counters of 0 and up; anything else there starts afresh at the first level.
    levelCount = std::max(KeyValueStore::GetInt("LEVEL", 0), 0);
    if (levels.empty()) {
        Log::Error("GameManager has no level templates to play");
    } else {
        Ref<Level> chosen = levels[TemplateIndex(levelCount, levels.size(), repeatLevel)];
        currentLevel = chosen;
        const Transform& t = chosen->transform();
        SceneObject& copy = world().Instantiate(chosen->sceneObject(), nullptr, t.position(), t.rotation());
        currentLevel = copy.GetComponent<Level>();
    }
    UIManager::Instance().StartGameTexts(levelCount);
    UIManager::Instance().PanelActiveControls(UIManager::StartPanel);
    Analytics::SendLevelStart(LevelIdentifier());
}

void GameManager::Initialize() {
    baseObj = world().FindAllWithTag("Old");
    oldBaseList = world().FindAllWithTag("OldBase");
    for (size_t i = 0; i < baseObj.size() && i < oldBaseList.size(); ++i) {
        Transform& p = baseObj[i]->transform();
        Transform& m = oldBaseList[i]->transform();
        p.SetParent(m.parent(), true);
        p.SetPosition(m.position());
        p.SetEulerAngles(m.eulerAngles());
    }
    // Pieces this layout has no marker for (a retry after a loss) go, so a retry starts clean and
    // only the pieces of the winning attempt reach the next level.
    for (size_t i = oldBaseList.size(); i < baseObj.size(); ++i)
        world().Destroy(*baseObj[i]);
    if (baseObj.size() > oldBaseList.size()) baseObj.resize(oldBaseList.size());
}

void GameManager::Add(Wood& newElement) { woods.emplace_back(newElement); }

// Only the store advances: levelCount keeps its value, so LevelIdentifier still names the level
// just won.
void GameManager::LevelWin() {
    Analytics::SendLevelComplete(LevelIdentifier(), 0, true);
    UIManager::Instance().PanelActiveControls(UIManager::WinPanel);
    // The largest counter stays as it is rather than wrapping round to a negative one.
    KeyValueStore::SetInt("LEVEL", levelCount < std::numeric_limits<int32_t>::max() ? levelCount + 1 : levelCount);
}

void GameManager::LevelLose() {
    Analytics::SendLevelComplete(LevelIdentifier(), 0, false);
    UIManager::Instance().PanelActiveControls(UIManager::LosePanel);
}

void GameManager::SelectObjects() {
    for (auto& old : world().FindAllWithTag("Old")) {
        if (old) world().KeepAcrossLoads(*old);
    }
    world().LoadScene(0);
}

void GameManager::FindObjects() {
    woodManager = world().FindFirst<WoodManager>();
    endgame = world().FindFirst<EndGame>();
}

void GameManager::StartGame() {
    // Off at once: a destroyed trigger lives to the end of the frame, and further presses in it would start again.
    if (auto trigger = CoreKit::InputPanel::Instance().GetComponent<EventTrigger>()) {
        trigger->SetEnabled(false);
        world().Destroy(*trigger);
    }
    woodManager->StartGame();
    UIManager::Instance().PanelActiveControls(UIManager::InGamePanel);
}
