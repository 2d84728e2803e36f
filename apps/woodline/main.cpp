// woodline: starts the game in a window, or headless at a fixed frame step
// where there is no display or --headless asks for it.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <iostream>

#include "platform/app/Application.h"
#ifdef __EMSCRIPTEN__
#include "platform/app/BrowserRunner.h"
#endif
#include "platform/app/HeadlessRunner.h"
#include "platform/app/Window.h"
#include "platform/assets/JsonPrefetch.h"
#include "platform/app/WindowedRunner.h"
#include "platform/services/AppPaths.h"
#include "platform/ui/GuiFonts.h"
#include "platform/services/KeyValueStore.h"

#include "AutoPlayer.h"
#include "LevelCheck.h"
#include "StateHash.h"
#include "WoodlineComponents.h"
#include "game/content/WoodTexturePrefetch.h"
#include "game/content/WoodTextures.h"
#include "game/flow/GameManager.h"

#include <nlohmann/json.hpp>

namespace {

CLI::Validator NonNegativeInteger() {
    return CLI::Validator(
        [](std::string& v) {
            bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
            return digits ? std::string() : "expected a non-negative integer, got " + v;
        },
        "UINT");
}

// "WxH" with both sides positive whole numbers, at most 8192.
bool ParseWindowSize(const std::string& v, int32_t& width, int32_t& height) {
    const size_t x = v.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= v.size()) return false;
    const std::string w = v.substr(0, x), h = v.substr(x + 1);
    if (w.size() > 4 || h.size() > 4) return false;
    const auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    if (!digits(w) || !digits(h)) return false;
    width = std::stoi(w);
    height = std::stoi(h);
    return width > 0 && height > 0 && width <= 8192 && height <= 8192;
}

CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& v) {
            int32_t w = 0, h = 0;
            return ParseWindowSize(v, w, h) ? std::string() : "expected WxH such as 1080x1920, got " + v;
        },
        "WxH");
}

// The built-in player's own data folder when none is given, so its progress never lands in the
// player's saves; removed when the run ends.
class BotDataFolder {
public:
    BotDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "woodline-bot-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary data folder in " + pattern);
        path_ = pattern;
    }
    ~BotDataFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BotDataFolder(const BotDataFolder&) = delete;
    BotDataFolder& operator=(const BotDataFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace

int main(int argc, char** argv) {
    // The game's own folder name, whatever project builds it.
    Engine::AppPaths::SetApplicationName("woodline");
    CLI::App cli{"Woodline: steer a column of workpieces through the workshop, then assemble them."};
    bool headless = false;
    uint64_t frames = 0;
    uint64_t seed = 0;
    std::string dataDir, scene, screenshot, record, replay, windowSize;
    bool autoplay = false, lose = false, checkLevels = false;
    uint32_t levels = 2;
    cli.add_flag("--headless", headless, "Run without a window at a fixed 1/60 s frame step");
    auto* framesOption = cli.add_option("--frames", frames,
                                        "Number of frames to run (default: a replay's recorded length; else headless 600, "
                                        "windowed until closed)")
                             ->check(CLI::Range(uint64_t{1}, uint64_t{1000000000}));
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the shared random source (same seed, same run)")->check(NonNegativeInteger());
    cli.add_option("--data-dir", dataDir,
                   "Folder for saved progress and reports, instead of the app data folder (with --autoplay: "
                   "instead of a temporary folder removed at the end)");
    cli.add_option("--window", windowSize, "Window (and headless screen) size in pixels as WxH, default 540x960")
        ->check(WindowSize());
    cli.add_option("--scene", scene, "Start in assets/scenes/NAME.scene.json instead of the main scene");
    cli.add_option("--screenshot", screenshot,
                   "Render the frames, then write the last one to this PNG file (needs --frames); with --autoplay, "
                   "a run whose levels end before frame N writes its last frame, once the end panel has come in");
    cli.add_option("--record", record, "Write the pointer events of the run to this file");
    cli.add_option("--replay", replay, "Feed the pointer events of this recording back, frame for frame");
    cli.add_flag("--autoplay", autoplay, "The built-in player plays through the pointer; one JSON line per finished level");
    auto* levelsOption = cli.add_option("--levels", levels, "With --autoplay: how many levels to finish (default 2)")
                             ->check(CLI::Range(uint32_t{1}, uint32_t{1000}));
    cli.add_flag("--check-levels", checkLevels,
                 "Load every level of the main scene and list what its files break of what the stations and the table "
                 "expect (file and JSON pointer per finding); exit 1 when anything is wrong");
    cli.add_flag("--lose", lose, "With --autoplay: play to lose: miss the knives and the right paint, take the wrong paint, place every piece");
    float debugTimeScale = 1;
    bool debugWipe = false;
    auto* timeScaleOption =
        cli.add_option("--debug-time-scale", debugTimeScale,
                       "With --autoplay: first open the debug panel and set the time scale with its slider (0 to 4)")
            ->check(CLI::Range(0.0f, 4.0f));
    cli.add_flag("--debug-wipe", debugWipe, "With --autoplay: first open the debug panel and reset the saved data");
    try {
        cli.parse(argc, argv);
        if (!screenshot.empty() && !*framesOption) throw CLI::ValidationError("--screenshot", "needs --frames N");
        if (!screenshot.empty() && headless) throw CLI::ValidationError("--screenshot", "cannot be taken with --headless");
        if ((*levelsOption || lose) && !autoplay) throw CLI::ValidationError("--levels/--lose", "need --autoplay");
        if ((*timeScaleOption || debugWipe) && !autoplay) {
            throw CLI::ValidationError("--debug-time-scale/--debug-wipe", "need --autoplay");
        }
        if (checkLevels && (autoplay || !replay.empty() || !screenshot.empty())) {
            throw CLI::ValidationError("--check-levels", "runs alone, without --autoplay, --replay or --screenshot");
        }
        if (autoplay && !replay.empty()) throw CLI::ValidationError("--autoplay", "cannot be combined with --replay");
        if (!scene.empty() && scene.find_first_of("/\\.") != std::string::npos) {
            throw CLI::ValidationError("--scene", "expected a scene name such as demo, got " + scene);
        }
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "woodline: " << e.what() << "\nRun with --help for the options.\n";
        return 2;
    }

    // Screenshots need GL but no display: SDL's offscreen driver gives a Mesa context.
    if (!screenshot.empty() && !Engine::Window::DisplayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    bool windowed = !headless && Engine::Window::DisplayAvailable();
    if (!headless && !windowed && !checkLevels) {
        std::cerr << "woodline: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the game runs headless"
                  << (autoplay           ? ""
                      : !*framesOption && !replay.empty() ? " to the recording's end"
                      : " for " + std::to_string(*framesOption ? frames : 600) +
                            " frames; --autoplay lets the built-in player play")
                  << std::endl;
    }

    Engine::AppSettings settings;
    settings.dataDir = dataDir;
#ifndef __EMSCRIPTEN__
    // The page's bot keeps its progress: the browser's store is the page's alone.
    std::optional<BotDataFolder> botData;
    if (autoplay && dataDir.empty()) {
        try {
            // The grain cache stays where the game keeps it, so the bot does not remake it every run.
            Engine::AppPaths::SetCacheDirOverride(Engine::AppPaths::CacheDir());
            settings.dataDir = botData.emplace().path();
        } catch (const std::exception& e) {
            std::cerr << "woodline: " << e.what() << "\n";
            return 1;
        }
    }
#endif
    settings.recordPath = record;
    settings.replayPath = replay;
    if (!scene.empty()) settings.startScene = "scenes/" + scene + ".scene.json";
    if (*seedOption) settings.seed = seed;
    if (!windowSize.empty()) ParseWindowSize(windowSize, settings.screenWidth, settings.screenHeight);
    try {
        // The grain textures are the slowest part of a first start: made in the background from here on, in the
        // cache folder that --data-dir picks, while the rest starts; the first scene load takes them.
        Engine::AppPaths::SetDataDirOverride(settings.dataDir);
        WoodTexturePrefetch grain(WoodTextures::Size, WoodTextures::Seed);
        // The GUI's glyphs and the scene, template and material files likewise; the first GuiLayer takes the
        // atlas, the first loads take the parsed files.
        Engine::GuiFonts::Prepare();
        Engine::JsonPrefetch files(
            {settings.startScene.empty() ? settings.mainScene : settings.startScene, "templates", "materials"}, 3);
        // Every library's components, so any scene (the game's, the demo) can name them.
        RegisterWoodlineComponents();
        Engine::Application app(settings);
        if (checkLevels) {
            LevelCheck check(app.loader());
            const std::vector<LevelCheck::Finding> findings = check.Run(settings.mainScene);
            for (const LevelCheck::Finding& f : findings) std::cout << f.Text() << "\n";
            std::cout << "woodline: " << check.levelsChecked() << " levels checked, " << findings.size()
                      << (findings.size() == 1 ? " finding" : " findings") << std::endl;
            return findings.empty() ? 0 : 1;
        }
        Engine::RunReport report;
        std::unique_ptr<AutoPlayer> player;
        uint32_t finished = 0;
        if (autoplay) {
            player = std::make_unique<AutoPlayer>(app.world(), lose);
            if (*timeScaleOption) player->debugTimeScale = debugTimeScale;
            player->debugWipe = debugWipe;
            app.SetLiveInput(player.get());
            player->onLevelEnd = [&](const AutoPlayer::LevelResult& r) {
                GameManager& gm = GameManager::Instance();
                int32_t stored = Engine::KeyValueStore::GetInt("LEVEL", 0);
                nlohmann::json line{{"level", static_cast<int64_t>(gm.levelCount) + 1},
                                    {"template", GameManager::TemplateIndex(gm.levelCount, gm.levels.size(), gm.repeatLevel)},
                                    {"won", r.won},
                                    {"score", gm.totalPoint},
                                    {"frames", r.frames},
                                    {"seconds", r.gameSeconds},
                                    {"hash", StateHash::Hex(StateHash::Of(app.world(), gm.totalPoint, stored))}};
                std::cout << line.dump() << std::endl;
                ++finished;
            };
        }
        if (windowed) {
            Engine::Window window("Woodline", settings.screenWidth, settings.screenHeight);
            if (!player) app.SetLiveInput(&window);
            app.AttachWindow(window.sdlWindow(), window.glContext());
            app.input().SetScreenSize(window.drawableWidth(), window.drawableHeight());
            if (!app.Start()) return 1;
#ifdef __EMSCRIPTEN__
            // The page runs the frames from here on; Run does not return, and the objects of
            // this scope live on under it. The report line tells the page the run is over; the
            // game stays on the page, now for the person holding the phone.
            Engine::BrowserRunner runner(app.world(), window, app.input());
            if (player) runner.until = [&] { return finished >= levels; };
            runner.onEnd = [&](const Engine::RunReport& r) {
                app.SetLiveInput(&window);
                app.Finish();
                std::cout << r.ToJson() << std::endl;
            };
            runner.Run();
#else
            // Fixed frames when the run must repeat: screenshots and replays.
            double step = (!screenshot.empty() || !replay.empty()) ? Engine::PointerScript::FixedStep : 0.0;
            Engine::WindowedRunner runner(app.world(), window, app.input());
            runner.frameStep = app.FrameSteps();
            if (!*framesOption) frames = app.ReplayLength(); // a replay ends where its recording did
            // The last level's panel glides in for a moment; the run ends once it has settled.
            uint32_t settle = 0;
            if (player) runner.until = [&] { return finished >= levels && ++settle > 40; };
            report = runner.Run(frames, step, screenshot);
#endif
            app.DetachWindow();
        } else {
            if (!app.Start()) return 1;
            Engine::HeadlessRunner runner(app.world(), Engine::PointerScript::FixedStep);
            runner.frameStep = app.FrameSteps();
            if (player) {
                // A level the player cannot finish within ten minutes of game time is a fault, not a wait.
                const uint64_t cap = static_cast<uint64_t>(levels) * 36000;
                report = runner.RunUntil([&] { return finished >= levels; }, *framesOption ? frames : cap);
                if (finished < levels) {
                    std::cerr << "woodline: the built-in player finished " << finished << " of " << levels << " levels in "
                              << report.frames << " frames\n";
                    app.Finish();
                    return 1;
                }
            } else {
                const uint64_t replayed = app.ReplayLength();
                report = runner.Run(*framesOption ? frames : replayed ? replayed : 600);
            }
        }
        app.Finish();
        if (!player) {
            // The same fingerprint as the built-in player's lines, so a replay can be checked from outside.
            nlohmann::json line = nlohmann::json::parse(report.ToJson());
            Engine::Ref<GameManager> gm = app.world().FindFirst<GameManager>();
            int32_t stored = Engine::KeyValueStore::GetInt("LEVEL", 0);
            line["hash"] = StateHash::Hex(StateHash::Of(app.world(), gm ? gm->totalPoint : 0, stored));
            std::cout << line.dump() << std::endl;
        }
    } catch (const std::exception& e) {
        std::cerr << "woodline: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
