#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "corekit/extensions/PersonFactory.h"
#include "platform/assets/AssetPaths.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "tests/common/ScratchDir.h"

using namespace CoreKit;
using Engine::Log;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Compared with the log entries character by character, so it has to match the factory's text
// exactly.
const char* const NotInitialized = "Not initialized. Initialization required.";

class CoreKitPersons : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    void TearDown() override { Engine::AssetPaths::SetRoot({}); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    bool Logged(LogLevel level, const std::string& message) const {
        for (const auto& e : Log::Entries())
            if (e.level == level && e.message == message) return true;
        return false;
    }
    Engine::ScratchDir dir{"corekit-persons"};
};

TEST_F(CoreKitPersons, QueriesBeforeAnyLoadLogAndGiveNone) {
    // A child process of its own, so no other test has loaded the process-wide lists yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if the four queries gave nothing, each
    // logged the message, and the factory still counts as not initialised. The queries are joined
    // by &&, so one that gave a value would also keep later ones from running.
    EXPECT_EXIT(
        {
            bool none = !PersonFactory::GetRandomName() && !PersonFactory::GetRandomPerson() &&
                        !PersonFactory::GetPersonByGender(Gender::Female) &&
                        !PersonFactory::GetNameByGender(Gender::Male);
            size_t infos = 0;
            for (const auto& e : Log::Entries())
                infos += e.level == LogLevel::Info && e.message == NotInitialized;
            std::exit(none && infos == 4 && !PersonFactory::IsInitialized() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CoreKitPersons, AMissingFileLeavesItsListEmptyAndTheLoadGoesOn) {
    const std::string female = Write("female.txt", "Oak\nAsh\nElm\n");
    const std::string male = (dir / "no-such-file.txt").string();
    // The female list comes first. Only the male file is missing, so one list is filled, one error
    // is logged, and the factory counts as initialised because a load was tried, not because all
    // of it succeeded.
    PersonFactory::Initialize(female, male);

    EXPECT_TRUE(Logged(LogLevel::Error, male + " is Empty. Male name Initialization Failed."));
    EXPECT_TRUE(PersonFactory::IsInitialized());
    EXPECT_EQ(PersonFactory::FemaleNames(), (std::vector<std::string>{"Oak", "Ash", "Elm"}));
    // The draw is random, so the names are checked for being in the list, not for a certain order.
    for (int i = 0; i < 20; ++i) {
        const auto person = PersonFactory::GetPersonByGender(Gender::Female);
        ASSERT_TRUE(person);
        EXPECT_EQ(person->Gender(), Gender::Female);
        EXPECT_TRUE(person->Name() == "Oak" || person->Name() == "Ash" || person->Name() == "Elm") << person->Name();
    }

    // The empty male list gives no name, with a warning, rather than failing.
    Log::Clear();
    EXPECT_FALSE(PersonFactory::GetNameByGender(Gender::Male));
    EXPECT_FALSE(PersonFactory::GetPersonByGender(Gender::Male));
    EXPECT_TRUE(Logged(LogLevel::Warning, "No male names loaded. No name chosen."));

    // Both missing: both errors, and still initialised.
    Log::Clear();
    // A new load replaces the old lists even when it finds nothing: the three names loaded above
    // must be gone.
    PersonFactory::Initialize("missing-female", "missing-male");
    EXPECT_TRUE(Logged(LogLevel::Error, "missing-male is Empty. Male name Initialization Failed."));
    EXPECT_TRUE(Logged(LogLevel::Error, "missing-female is Empty. Female name Initialization Failed."));
    EXPECT_TRUE(PersonFactory::IsInitialized());
    EXPECT_TRUE(PersonFactory::FemaleNames().empty());
    EXPECT_FALSE(PersonFactory::GetRandomPerson());
}

TEST_F(CoreKitPersons, FilesAreReadAsTextLinesInTheirEncoding) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        // Held as std::string and written with the s suffix where the bytes include zeros; a plain
        // literal would end at the first zero.
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A line ends at LF, CR or the pair of both, and an end after the last line adds no empty
    // entry. A mark at the start selects the encoding and is not part of the first name. The lists
    // hold UTF-8 whatever the file used, and a byte that is not valid becomes a replacement
    // character instead of failing the load.
    const Case cases[] = {
        {"lf", "Oak\nAsh\n", {"Oak", "Ash"}},
        {"no final end", "Oak\nAsh", {"Oak", "Ash"}},
        {"crlf and cr", "Oak\r\nAsh\rElm\r\n", {"Oak", "Ash", "Elm"}},
        {"empty lines stay", "Oak\n\n\nAsh\n", {"Oak", "", "", "Ash"}},
        {"duplicates stay", "Oak\nOak", {"Oak", "Oak"}},
        {"empty file", "", {}},
        {"utf-8 mark", "\xEF\xBB\xBFZo\xC3\xAB\nJos\xC3\xA9", {"Zo\xC3\xAB", "Jos\xC3\xA9"}},
        {"utf-16 le", "\xFF\xFEZ\0o\0\xEB\0\r\0\n\0A\0"s, {"Zo\xC3\xAB", "A"}},
        {"utf-16 be", "\xFE\xFF\0Z\0o\0\xEB\0\n\xD8\x3D\xDE\x00"s, {"Zo\xC3\xAB", "\xF0\x9F\x98\x80"}},
        {"utf-32 le", "\xFF\xFE\0\0O\0\0\0k\0\0\0\n\0\0\0"s, {"Ok"}},
        {"bad utf-8", "O\xFFk\n", {"O\xEF\xBF\xBDk"}},
    };
    for (const Case& c : cases) {
        const std::string female = Write("female.txt", c.bytes);
        // One file feeds both lists, so each case checks both at once.
        PersonFactory::Initialize(female, female);
        EXPECT_EQ(PersonFactory::FemaleNames(), c.lines) << c.name;
        EXPECT_EQ(PersonFactory::MaleNames(), c.lines) << c.name;
    }
}

TEST_F(CoreKitPersons, ResourcesSplitAtLineFeedsAlone) {
    // Resource names are looked up below the root's resources folder with .txt added: lists/male
    // means resources/lists/male.txt.
    Engine::AssetPaths::SetRoot(dir);
    Write("resources/lists/male.txt", "Oak\r\nAsh\r\n");
    Write("resources/lists/female.txt", "Birch");
    PersonFactory::InitializeWithResources("lists/female", "lists/male");
    // Unlike files, resource text is cut at LF only. The carriage returns stay on the names, and
    // the nothing after the last LF counts as an entry, so two lines give three.
    EXPECT_EQ(PersonFactory::MaleNames(), (std::vector<std::string>{"Oak\r", "Ash\r", ""}));
    EXPECT_EQ(PersonFactory::FemaleNames(), (std::vector<std::string>{"Birch"}));

    // A missing resource and one outside the resources folder: errors for each, lists empty.
    Log::Clear();
    PersonFactory::InitializeWithResources("../female", "lists/none");
    EXPECT_TRUE(Logged(LogLevel::Error, "lists/none is Empty. Male name Initialization Failed."));
    EXPECT_TRUE(Logged(LogLevel::Error, "../female is Empty. Female name Initialization Failed."));
    EXPECT_TRUE(PersonFactory::IsInitialized());
    EXPECT_TRUE(PersonFactory::MaleNames().empty());
    EXPECT_TRUE(PersonFactory::FemaleNames().empty());
}

TEST_F(CoreKitPersons, TheShippedListsGiveRealNamesByGender) {
    PersonFactory::InitializeWithResources("names/female", "names/male");
    const auto& male = PersonFactory::MaleNames();
    const auto& female = PersonFactory::FemaleNames();
    EXPECT_GE(male.size(), 300u);
    EXPECT_GE(female.size(), 300u);
    for (const auto* list : {&male, &female}) {
        for (const std::string& name : *list) {
            // Because resources keep carriage returns and a last empty piece, a shipped list with
            // CR LF ends or a final line end would be caught here.
            EXPECT_FALSE(name.empty());
            EXPECT_EQ(name.find_first_of("\r\n\t "), std::string::npos) << name;
        }
        // A set drops repeats, so equal sizes mean that no name occurs twice.
        EXPECT_EQ(std::set<std::string>(list->begin(), list->end()).size(), list->size()) << "no name twice";
    }
    EXPECT_TRUE(Log::Entries().empty());

    // A fixed seed makes the fifty draws the same in each run, so the check that both genders turn
    // up cannot fail by chance.
    Engine::Random::InitState(3);
    std::set<Gender> genders;
    for (int i = 0; i < 50; ++i) {
        const auto person = PersonFactory::GetRandomPerson();
        ASSERT_TRUE(person);
        genders.insert(person->Gender());
        // The name has to come from the list of the person's own gender, not merely from either
        // list.
        const auto& names = person->Gender() == Gender::Male ? male : female;
        EXPECT_NE(std::find(names.begin(), names.end(), person->Name()), names.end()) << person->ToString();
        const auto name = PersonFactory::GetRandomName();
        ASSERT_TRUE(name);
    }
    EXPECT_EQ(genders.size(), 2u);
}

TEST(CoreKitPerson, GendersDrawnAndNamedAsText) {
    struct Case {
        int32_t min, max;
        Gender expected;
    };
    const Case cases[] = {{3, 3, Gender::Female}, {-5, 1, Gender::Male},  {4, 4, Gender::Male},
                          {0, 1, Gender::Male},   {7, 8, Gender::Female}, {-3, -1, Gender::Male}};
    for (const Case& c : cases)
        EXPECT_EQ(PersonFactory::GetRandomGender(c.min, c.max), c.expected) << c.min << ".." << c.max;

    Person oak;
    oak.SetName("Oak");
    oak.SetGender(Gender::Female);
    EXPECT_EQ(oak.ToString(), "Name: Oak, Gender: Female");
    oak.SetGender(Gender::Male);
    EXPECT_EQ(oak.ToString(), "Name: Oak, Gender: Male");
}

} // namespace
