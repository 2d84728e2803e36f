#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>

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

} // namespace

std::optional<int> CommandLine::Parse(int argc, char** argv, CommandLine& out) {
    CLI::App cli{"Woodline: steer a column of workpieces through the workshop, then assemble them."};
    uint64_t frames = 0, seed = 0;
    float debugTimeScale = 1;
    std::string windowSize;
    cli.add_flag("--headless", out.headless, "Run without a window at a fixed 1/60 s frame step");
    auto* framesOption =
        cli.add_option("--frames", frames,
                       "Number of frames to run (default: a replay's recorded length; else headless 600, "
                       "windowed until closed)")
            ->check(CLI::Range(uint64_t{1}, uint64_t{1000000000}));
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the shared random source (same seed, same run)")
                           ->check(NonNegativeInteger());
    cli.add_option("--data-dir", out.dataDir,
                   "Folder for saved progress and reports, instead of the app data folder (with --autoplay: "
                   "instead of a temporary folder removed at the end)");
    cli.add_option("--window", windowSize, "Window (and headless screen) size in pixels as WxH, default 540x960")
        ->check(WindowSize());
    cli.add_option("--scene", out.scene, "Start in assets/scenes/NAME.scene.json instead of the main scene");
    cli.add_option("--screenshot", out.screenshot,
                   "Render the frames, then write the last one to this PNG file (needs --frames); with --autoplay, "
                   "a run whose levels end before frame N writes its last frame, once the end panel has come in");
    cli.add_option("--record", out.record, "Write the pointer events of the run to this file");
    cli.add_option("--replay", out.replay, "Feed the pointer events of this recording back, frame for frame");
    cli.add_flag("--autoplay", out.autoplay,
                 "The built-in player plays through the pointer; one JSON line per finished level");
    auto* levelsOption =
        cli.add_option("--levels", out.levels, "With --autoplay: how many levels to finish (default 2)")
            ->check(CLI::Range(uint32_t{1}, uint32_t{1000}));
    auto* fromLevelOption = cli.add_option("--from-level", out.fromLevel,
                                           "With --autoplay: start at level N (stored as the level reached first)")
                                ->check(CLI::Range(uint32_t{1}, uint32_t{1000000}));
    cli.add_flag("--check-levels", out.checkLevels,
                 "Load every level of the main scene and list what its files break of what the stations and the table "
                 "expect (file and JSON pointer per finding); exit 1 when anything is wrong");
    cli.add_flag(
        "--lose", out.lose,
        "With --autoplay: play to lose: miss the knives and the right paint, take the wrong paint, place every piece");
    auto* timeScaleOption =
        cli.add_option("--debug-time-scale", debugTimeScale,
                       "With --autoplay: first open the debug panel and set the time scale with its slider (0 to 4)")
            ->check(CLI::Range(0.0f, 4.0f));
    cli.add_flag("--debug-wipe", out.debugWipe, "With --autoplay: first open the debug panel and reset the saved data");
    try {
        cli.parse(argc, argv);
        if (!out.screenshot.empty() && !*framesOption) throw CLI::ValidationError("--screenshot", "needs --frames N");
        if (!out.screenshot.empty() && out.headless) {
            throw CLI::ValidationError("--screenshot", "cannot be taken with --headless");
        }
        if ((*levelsOption || *fromLevelOption || out.lose) && !out.autoplay) {
            throw CLI::ValidationError("--levels/--from-level/--lose", "need --autoplay");
        }
        if ((*timeScaleOption || out.debugWipe) && !out.autoplay) {
            throw CLI::ValidationError("--debug-time-scale/--debug-wipe", "need --autoplay");
        }
        if (out.checkLevels && (out.autoplay || !out.replay.empty() || !out.screenshot.empty())) {
            throw CLI::ValidationError("--check-levels", "runs alone, without --autoplay, --replay or --screenshot");
        }
        if (out.autoplay && !out.replay.empty())
            throw CLI::ValidationError("--autoplay", "cannot be combined with --replay");
        if (!out.scene.empty() && out.scene.find_first_of("/\\.") != std::string::npos) {
            throw CLI::ValidationError("--scene", "expected a scene name such as demo, got " + out.scene);
        }
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "woodline: " << e.what() << "\nRun with --help for the options.\n";
        return 2;
    }
    if (*framesOption) out.frames = frames;
    if (*seedOption) out.seed = seed;
    if (*timeScaleOption) out.debugTimeScale = debugTimeScale;
    if (!windowSize.empty()) ParseWindowSize(windowSize, out.screenWidth, out.screenHeight);
    return std::nullopt;
}
