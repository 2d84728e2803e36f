// woodline: starts the game in a window, or headless at a fixed frame step
// where there is no display or --headless asks for it.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "platform/app/Application.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/BrowserRunner.h"
#endif
#include "platform/app/HeadlessRunner.h"
#include "platform/app/Window.h"
#include "platform/app/WindowedRunner.h"
#include "platform/assets/JsonPrefetch.h"
#include "platform/services/AppPaths.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/GuiFonts.h"

#include "AutoPlayer.h"
#include "BotDataFolder.h"
#include "CommandLine.h"
#include "LevelCheck.h"
#include "StateHash.h"
#include "WoodlineComponents.h"
#include "game/content/WoodTexturePrefetch.h"
#include "game/content/WoodTextures.h"
#include "game/flow/GameManager.h"

#include <nlohmann/json.hpp>

namespace {

// The fingerprint every run line carries: the world, the score and the stored level.
std::string RunHash(const Engine::World& world) {
    Engine::Ref<GameManager> gm = world.FindFirst<GameManager>();
    const int32_t stored = Engine::KeyValueStore::GetInt("LEVEL", 0);
    return StateHash::Hex(StateHash::Of(world, gm ? gm->totalPoint : 0, stored));
}

int CheckLevels(Engine::Application& app, const std::string& mainScene) {
    LevelCheck check(app.loader());
    const std::vector<LevelCheck::Finding> findings = check.Run(mainScene);
    for (const LevelCheck::Finding& f : findings)
        std::cout << f.Text() << "\n";
    std::cout << "woodline: " << check.levelsChecked() << " levels checked, " << findings.size()
              << (findings.size() == 1 ? " finding" : " findings") << std::endl;
    return findings.empty() ? 0 : 1;
}

// The built-in player, printing one line per finished level; counts them in `finished`.
std::unique_ptr<AutoPlayer> MakePlayer(Engine::Application& app, const CommandLine& o, uint32_t& finished) {
    // Before the first scene: the game reads the level reached as it starts.
    if (o.fromLevel) Engine::KeyValueStore::SetInt("LEVEL", static_cast<int32_t>(*o.fromLevel - 1));
    auto player = std::make_unique<AutoPlayer>(app.world(), o.lose);
    if (o.debugTimeScale) player->debugTimeScale = *o.debugTimeScale;
    player->debugWipe = o.debugWipe;
    app.SetLiveInput(player.get());
    player->onLevelEnd = [&app, &finished](const AutoPlayer::LevelResult& r) {
        GameManager& gm = GameManager::Instance();
        nlohmann::json line{{"level", static_cast<int64_t>(gm.levelCount) + 1},
                            {"template", GameManager::TemplateIndex(gm.levelCount, gm.levels.size(), gm.repeatLevel)},
                            {"won", r.won},
                            {"score", gm.totalPoint},
                            {"frames", r.frames},
                            {"seconds", r.gameSeconds},
                            {"hash", RunHash(app.world())}};
        std::cout << line.dump() << std::endl;
        ++finished;
    };
    return player;
}

// In a window (the page's canvas in a browser); nothing when the first scene is refused.
std::optional<Engine::RunReport> RunWindowed(Engine::Application& app, const Engine::AppSettings& settings,
                                             const CommandLine& o, AutoPlayer* player, const uint32_t& finished) {
    Engine::Window window("Woodline", settings.screenWidth, settings.screenHeight);
    if (!player) app.SetLiveInput(&window);
    app.AttachWindow(window.sdlWindow(), window.glContext());
    app.input().SetScreenSize(window.drawableWidth(), window.drawableHeight());
    if (!app.Start()) return std::nullopt;
#ifdef __EMSCRIPTEN__
    // The page runs the frames from here on; Run does not return, and the objects of the callers'
    // scopes live on under it. The report line tells the page the run is over; the game stays on
    // the page, now for the person holding the phone.
    Engine::BrowserRunner runner(app.world(), window, app.input());
    if (player) runner.until = [&] { return finished >= o.levels; };
    runner.onEnd = [&](const Engine::RunReport& r) {
        app.SetLiveInput(&window);
        app.Finish();
        std::cout << r.ToJson() << std::endl;
    };
    runner.Run();
    return std::nullopt;
#else
    // Fixed frames when the run must repeat: screenshots and replays.
    const double step = (!o.screenshot.empty() || !o.replay.empty()) ? Engine::PointerScript::FixedStep : 0.0;
    Engine::WindowedRunner runner(app.world(), window, app.input());
    runner.frameStep = app.FrameSteps();
    // Without --frames a replay ends where its recording did; anything else runs until closed.
    const uint64_t frames = o.frames ? *o.frames : app.ReplayLength();
    // The last level's panel glides in for a moment; the run ends once it has settled.
    uint32_t settle = 0;
    if (player) runner.until = [&] { return finished >= o.levels && ++settle > 40; };
    Engine::RunReport report = runner.Run(frames, step, o.screenshot);
    app.DetachWindow();
    return report;
#endif
}

// Headless at the fixed step; nothing when the first scene is refused or the player did not finish.
std::optional<Engine::RunReport> RunHeadless(Engine::Application& app, const CommandLine& o, AutoPlayer* player,
                                             const uint32_t& finished) {
    if (!app.Start()) return std::nullopt;
    Engine::HeadlessRunner runner(app.world(), Engine::PointerScript::FixedStep);
    runner.frameStep = app.FrameSteps();
    if (!player) {
        const uint64_t replayed = app.ReplayLength();
        return runner.Run(o.frames ? *o.frames : replayed ? replayed : 600);
    }
    // A level the player cannot finish within ten minutes of game time is a fault, not a wait.
    const uint64_t cap = static_cast<uint64_t>(o.levels) * 36000;
    Engine::RunReport report = runner.RunUntil([&] { return finished >= o.levels; }, o.frames ? *o.frames : cap);
    if (finished < o.levels) {
        std::cerr << "woodline: the built-in player finished " << finished << " of " << o.levels << " levels in "
                  << report.frames << " frames\n";
        app.Finish();
        return std::nullopt;
    }
    return report;
}

} // namespace

int main(int argc, char** argv) {
    // The game's own folder name, whatever project builds it.
    Engine::AppPaths::SetApplicationName("woodline");
    CommandLine o;
    if (const std::optional<int> exit = CommandLine::Parse(argc, argv, o)) return *exit;

    // Screenshots need GL but no display: SDL's offscreen driver gives a Mesa context.
    if (!o.screenshot.empty() && !Engine::Window::DisplayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const bool windowed = !o.headless && Engine::Window::DisplayAvailable();
    if (!o.headless && !windowed && !o.checkLevels) {
        std::cerr << "woodline: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the game runs headless"
                  << (o.autoplay                       ? ""
                      : !o.frames && !o.replay.empty() ? " to the recording's end"
                                                       : " for " + std::to_string(o.frames ? *o.frames : 600) +
                                                             " frames; --autoplay lets the built-in player play")
                  << std::endl;
    }

    Engine::AppSettings settings;
    settings.dataDir = o.dataDir;
    settings.recordPath = o.record;
    settings.replayPath = o.replay;
    if (!o.scene.empty()) settings.startScene = "scenes/" + o.scene + ".scene.json";
    settings.seed = o.seed;
    settings.screenWidth = o.screenWidth;
    settings.screenHeight = o.screenHeight;
    try {
#ifndef __EMSCRIPTEN__
        // The page's bot keeps its progress: the browser's store is the page's alone.
        std::optional<BotDataFolder> botData;
        if (o.autoplay && o.dataDir.empty()) {
            // The grain cache stays where the game keeps it, so the bot does not remake it every run.
            Engine::AppPaths::SetCacheDirOverride(Engine::AppPaths::CacheDir());
            settings.dataDir = botData.emplace().path();
        }
#endif
        // The grain textures are the slowest part of a first start: made in the background from here on, in the
        // cache folder that --data-dir picks, while the rest starts; the first scene load takes them.
        Engine::AppPaths::SetDataDirOverride(settings.dataDir);
        WoodTexturePrefetch grain(WoodTextures::Size, WoodTextures::Seed);
        // The GUI's glyphs and the scene, template and material files likewise; the first GuiLayer takes the
        // atlas, the first loads take the parsed files.
        Engine::GuiFonts::Prepare();
        // The level templates come last: a start builds one level, and its first file asks only for their roots.
        Engine::JsonPrefetch files({settings.startScene.empty() ? settings.mainScene : settings.startScene,
                                    "templates/parts", "materials", "templates"},
                                   3);
        // Every library's components, so any scene (the game's, the demo) can name them.
        RegisterWoodlineComponents();
        Engine::Application app(settings);
        if (o.checkLevels) return CheckLevels(app, settings.mainScene);

        uint32_t finished = 0;
        std::unique_ptr<AutoPlayer> player;
        if (o.autoplay) player = MakePlayer(app, o, finished);
        const std::optional<Engine::RunReport> report = windowed ? RunWindowed(app, settings, o, player.get(), finished)
                                                                 : RunHeadless(app, o, player.get(), finished);
        if (!report) return 1;
        app.Finish();
        if (!player) {
            // The same fingerprint as the built-in player's lines, so a replay can be checked from outside.
            nlohmann::json line = nlohmann::json::parse(report->ToJson());
            line["hash"] = RunHash(app.world());
            std::cout << line.dump() << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << "woodline: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
