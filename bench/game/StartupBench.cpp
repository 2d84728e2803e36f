// Whole-process start-up of the game, headless to the end of its first frame: cold (no grain textures
// in the cache folder, so they are generated) and warm (read back), against one wall millisecond for
// the goal and against the floor every start pays: the same program printing its help, which loads the
// same shared libraries (SDL2 and what it pulls in, GL, Bullet, SQLite, the C++ runtime), runs their
// initialisers and returns. Depends on the benchmark library and the woodline program.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "bench/common/RealTime.h"
#include "tests/common/ScratchDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs `argv` with its output thrown away; false when it could not be started or failed.
bool Run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

fs::path DataDir() {
    static const Engine::ScratchDir scratch{"woodline-startup-bench"};
    return scratch / "data";
}

std::vector<std::string> GameStart(const fs::path& data) {
    return {WOODLINE_APP, "--headless", "--frames", "1", "--data-dir", data.string()};
}

// The saved progress stays, as on a player's second start; only the grain textures go.
void BM_ColdStart(benchmark::State& state) {
    const fs::path data = DataDir();
    if (!Run(GameStart(data))) state.SkipWithError("the game did not start");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data / "cache");
        state.ResumeTiming();
        if (!Run(GameStart(data))) state.SkipWithError("the game did not start");
    }
    fs::remove_all(data);
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarmStart(benchmark::State& state) {
    const fs::path data = DataDir();
    if (!Run(GameStart(data))) state.SkipWithError("the game did not start");
    for (auto _ : state) {
        if (!Run(GameStart(data))) state.SkipWithError("the game did not start");
    }
    fs::remove_all(data);
}
BENCHMARK(BM_WarmStart)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the process and its shared libraries, and nothing of the game.
void BM_LibrariesOnlyStart(benchmark::State& state) {
    for (auto _ : state) {
        if (!Run({WOODLINE_APP, "--help"})) state.SkipWithError("the program did not print its help");
    }
}
BENCHMARK(BM_LibrariesOnlyStart)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(Bench::RealTime)->Name("BM_RealTime")->Iterations(200)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    constexpr const char* Floor = "libraries-only start (the floor)";
    return Bench::RunWithRatios(argc, argv,
                                {// a start against one wall millisecond: the start in milliseconds
                                 {.name = "cold start in ms",
                                  .candidate = "BM_ColdStart/real_time",
                                  .baseline = "BM_RealTime",
                                  .goal = 60.0,
                                  .floor = Floor,
                                  .unit = "ms"},
                                 {.name = "warm start in ms",
                                  .candidate = "BM_WarmStart/real_time",
                                  .baseline = "BM_RealTime",
                                  .goal = std::nullopt,
                                  .floor = Floor,
                                  .unit = "ms"},
                                 {.name = Floor,
                                  .candidate = "BM_LibrariesOnlyStart/real_time",
                                  .baseline = "BM_RealTime",
                                  .goal = std::nullopt,
                                  .unit = "ms"},
                                 {.name = "cold start / the libraries-only floor",
                                  .candidate = "BM_ColdStart/real_time",
                                  .baseline = "BM_LibrariesOnlyStart/real_time",
                                  .goal = 5.0,
                                  .floor = Floor},
                                 {.name = "warm start / the libraries-only floor",
                                  .candidate = "BM_WarmStart/real_time",
                                  .baseline = "BM_LibrariesOnlyStart/real_time",
                                  .goal = 3.0,
                                  .floor = Floor}});
}
