// woodline: starts the game. Headless for now: runs a number of frames at a
// fixed step and prints one JSON line with what ran.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "platform/app/Application.h"
#include "platform/app/HeadlessRunner.h"

int main(int argc, char** argv) {
    CLI::App cli{"Woodline: steer a column of workpieces through the workshop, then assemble them."};
    bool headless = false;
    uint64_t frames = 600;
    uint64_t seed = 0;
    std::string dataDir;
    cli.add_flag("--headless", headless, "Run without a window at a fixed 1/60 s frame step");
    cli.add_option("--frames", frames, "Number of frames to run")->check(CLI::Range(uint64_t{1}, uint64_t{1000000000}));
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the shared random source (same seed, same run)")
                           ->check(CLI::Validator(
                               [](std::string& v) {
                                   bool digits = !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
                                   return digits ? std::string() : "expected a non-negative integer, got " + v;
                               },
                               "UINT"));
    cli.add_option("--data-dir", dataDir, "Folder for saved progress and reports, instead of the app data folder");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "woodline: " << e.what() << "\nRun with --help for the options.\n";
        return 2;
    }

    Engine::AppSettings settings;
    settings.dataDir = dataDir;
    if (*seedOption) settings.seed = seed;
    try {
        Engine::Application app(settings);
        if (!app.Start()) return 1;
        Engine::HeadlessRunner runner(app.world());
        std::cout << runner.Run(frames).ToJson() << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "woodline: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
