// The program's options as the command line gives them (CLI11), checked against each other.
// Depends on the standard library only; CommandLine.cpp holds the parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    bool headless = false;
    std::optional<uint64_t> frames; // --frames, when given
    std::optional<uint64_t> seed;
    std::string dataDir, scene, screenshot, record, replay;
    int32_t screenWidth = 540, screenHeight = 960;
    bool autoplay = false, lose = false, checkLevels = false;
    uint32_t levels = 2;
    std::optional<uint32_t> fromLevel; // --from-level, 1-based
    std::optional<float> debugTimeScale;
    bool debugWipe = false;

    // Fills `out` from argv; an exit code when the program should end at once (help: 0, a bad
    // command line: 2, with the fault on stderr), nothing when it should run.
    static std::optional<int> Parse(int argc, char** argv, CommandLine& out);
};
