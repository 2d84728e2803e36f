// The figures' file as the report reads it back: what one program writes comes back the same, a
// bad line is refused naming where, and a goal is met on its own side. Depends on GoogleTest.
#include "bench/common/FigureLog.h"
#include "tests/common/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace Bench {
namespace {

TEST(FigureLog, WhatIsWrittenReadsBackTheSame) {
    Figure full{.program = "render_bench",
                .name = "level \"frame\" / floor\tat 540x960",
                .value = 2.375,
                .unit = "x",
                .goal = 1.5,
                .bound = Bound::AtMost,
                .floorName = "BM_LevelFillFloor + BM_B",
                .floor = 3.25,
                .floorUnit = "ms"};
    Figure notMeasured{.program = "p", .name = "speed-up", .unit = "x", .goal = 400.0, .bound = Bound::AtLeast};
    Figure noGoal{.program = "p", .name = "validation", .value = 1.25e9, .unit = "GB/s"};
    for (const Figure& f : {full, notMeasured, noGoal}) {
        Figure back;
        std::string error;
        ASSERT_TRUE(FigureLog::FromJson(FigureLog::ToJson(f), back, error)) << error << " in " << FigureLog::ToJson(f);
        EXPECT_EQ(back.program, f.program);
        EXPECT_EQ(back.name, f.name);
        EXPECT_EQ(back.value, f.value);
        EXPECT_EQ(back.unit, f.unit);
        EXPECT_EQ(back.goal, f.goal);
        EXPECT_EQ(back.bound, f.bound);
        EXPECT_EQ(back.floorName, f.floorName);
        EXPECT_EQ(back.floor, f.floor);
        EXPECT_EQ(back.floorUnit, f.floorUnit);
        EXPECT_EQ(back.Met(), f.Met());
    }
}

TEST(FigureLog, AGoalIsMetOnItsOwnSide) {
    struct Case {
        std::optional<double> value;
        std::optional<double> goal;
        Bound bound;
        std::optional<bool> met;
    } cases[] = {
        {1.2, 1.2, Bound::AtMost, true},
        {1.21, 1.2, Bound::AtMost, false},
        {400, 400, Bound::AtLeast, true},
        {197, 400, Bound::AtLeast, false},
        {std::nullopt, 1.0, Bound::AtMost, std::nullopt},
        {3.0, std::nullopt, Bound::AtLeast, std::nullopt},
    };
    for (const Case& c : cases) {
        Figure f{.program = "p", .name = "n", .value = c.value, .goal = c.goal, .bound = c.bound};
        EXPECT_EQ(f.Met(), c.met) << FigureLog::Line(f);
        EXPECT_EQ(FigureLog::Line(f).find("MISSED") != std::string::npos, c.met == false) << FigureLog::Line(f);
    }
}

TEST(FigureLog, ABadLineIsRefusedNamingWhere) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {R"({"program":"p","name":"n","value":1})", ""},
        {R"({"program":"p","name":"n","value":"1"})", "a number or null for \"value\""},
        {R"({"program":"p","value":1})", "a string for \"name\""},
        {R"({"program":"p","name":"n","bound":"<"})", "\"<=\" or \">=\" for \"bound\""},
        {R"({"program":"p","name":"n"} x)", "the end of the line at column 28"},
        {R"({"program":"p" "name":"n"})", "',' or '}' at column 16"},
        {R"({"program":"p","name":{}})", "a string, number, true, false or null for \"name\""},
    };
    for (const Case& c : cases) {
        Figure f;
        std::string error;
        EXPECT_EQ(FigureLog::FromJson(c.line, f, error), *c.expected == '\0') << c.line;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.line << ": " << error;
    }

    const Engine::ScratchDir dir{"figure-log-test"};
    const auto path = dir / "figures.jsonl";
    {
        std::ofstream out(path);
        out << FigureLog::ToJson(Figure{.program = "p", .name = "n"}) << "\n\n{\"program\":1}\n";
    }
    std::vector<Figure> read;
    std::string error;
    EXPECT_FALSE(FigureLog::Read(path.string(), read, error));
    EXPECT_EQ(error.rfind(path.string() + ":3: ", 0), 0u) << error;
    std::filesystem::remove(path);
    EXPECT_FALSE(FigureLog::Read(path.string(), read, error));
    EXPECT_NE(error.find("cannot read " + path.string()), std::string::npos) << error;
}

} // namespace
} // namespace Bench
