// The level check against the shipped levels and against copies of them, each broken in one way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelCheck.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetPaths.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Engine;

namespace {

json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}
void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(2); }

// A copy of the assets with a two-level pair: the first level's front holder holds a painting piece,
// the scene's GameManager lists the pair and one chip.
struct Fixture {
    json scene, first, second, piece, chip;
};

class LevelCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("woodline-levelcheck-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(AssetPaths::Root(), root / "assets", fs::copy_options::recursive);
        const fs::path t = root / "assets" / "templates";
        f.first = ReadJson(t / "level-01.template.json");
        f.second = ReadJson(t / "level-02.template.json");
        f.piece = ReadJson(t / "workpiece-pine.template.json");
        json& piece = f.piece["objects"][1];
        piece["layer"] = 6;
        piece["components"][2] = {{"type", "MeshCollider"}};
        piece["components"][3]["fields"]["painting"] = true;
        f.first["objects"][22]["template"] = "templates/check-piece.template.json";
        f.chip = {{"objects",
                   {{{"id", 1},
                     {"name", "Chip"},
                     {"components",
                      {{{"type", "MeshFilter"}, {"fields", {{"mesh", {{"asset", "primitives/cube"}}}}}},
                       {{"type", "Rigidbody"}},
                       {{"type", "Lifetime"}, {"fields", {{"seconds", 2}}}}}}}}}};
        f.scene = {{"objects",
                    {{{"id", 1},
                      {"name", "GameManager"},
                      {"components",
                       {{{"type", "GameManager"},
                         {"fields",
                          {{"levels", {{{"template", "templates/check-01.template.json"}}, {{"template", "templates/check-02.template.json"}}}},
                           {"sawDust", {{{"template", "templates/check-chip.template.json"}}}}}}}}}}}}};
    }
    void TearDown() override {
        AssetPaths::SetRoot({});
        fs::remove_all(root);
    }

    std::vector<LevelCheck::Finding> Check() {
        const fs::path t = root / "assets" / "templates";
        WriteJson(t / "check-01.template.json", f.first);
        WriteJson(t / "check-02.template.json", f.second);
        WriteJson(t / "check-piece.template.json", f.piece);
        WriteJson(t / "check-chip.template.json", f.chip);
        WriteJson(root / "assets" / "scenes" / "check.scene.json", f.scene);
        AssetPaths::SetRoot(root / "assets");
        AppSettings settings;
        settings.dataDir = (root / "data").string();
        Application app(settings);
        LevelCheck check(app.loader());
        return check.Run("scenes/check.scene.json");
    }

    static std::string All(const std::vector<LevelCheck::Finding>& findings) {
        std::string s;
        for (const auto& x : findings) s += x.Text() + "\n";
        return s;
    }

    fs::path root;
    Fixture f;
};

TEST(LevelCheckShipped, TheMainSceneAndItsLevelsPass) {
    AppSettings settings;
    settings.dataDir = (fs::temp_directory_path() / ("woodline-levelcheck-shipped-" + std::to_string(::getpid()))).string();
    Application app(settings);
    LevelCheck check(app.loader());
    const auto findings = check.Run("scenes/main.scene.json");
    std::string text;
    for (const auto& x : findings) text += x.Text() + "\n";
    EXPECT_TRUE(findings.empty()) << text;
    EXPECT_GE(check.levelsChecked(), 2u);
    fs::remove_all(settings.dataDir);
}

TEST_F(LevelCheckTest, TheIntactFixturePasses) {
    const auto findings = Check();
    EXPECT_TRUE(findings.empty()) << All(findings);
}

struct Fault {
    const char* name;
    std::function<void(Fixture&)> breakIt;
    const char* file;    // the file the finding names
    const char* pointer; // its pointer
    const char* words;   // part of the problem text
};

TEST_F(LevelCheckTest, EachFaultIsFoundWithItsFileAndPointer) {
    const std::vector<Fault> faults{
        {"painting piece off the paint layer", [](Fixture& x) { x.piece["objects"][1]["layer"] = 0; }, "templates/check-piece.template.json",
         "/objects/1", "layer 6"},
        {"painting piece with a box collider",
         [](Fixture& x) { x.piece["objects"][1]["components"][2] = {{"type", "BoxCollider"}, {"fields", {{"size", {1, 1, 1}}}}}; },
         "templates/check-piece.template.json", "/objects/1", "MeshCollider"},
        {"holder retags its piece", [](Fixture& x) { x.piece["objects"][1]["tag"] = "Untagged"; }, "templates/check-piece.template.json",
         "/objects/1", "\"Player\""},
        {"piece without a renderer", [](Fixture& x) { x.piece["objects"][1]["components"].erase(1); }, "templates/check-piece.template.json",
         "/objects/1", "MeshRenderer"},
        {"piece without a holder",
         [](Fixture& x) {
             json loose = x.piece["objects"][1];
             loose["id"] = 900;
             loose["parent"] = 1;
             x.first["objects"].push_back(loose);
         },
         "templates/check-01.template.json", "/objects/51", "holder"},
        {"tagged object without a renderer",
         [](Fixture& x) { x.first["objects"].push_back({{"id", 901}, {"name", "Tagged"}, {"tag", "Player"}, {"parent", 1}}); },
         "templates/check-01.template.json", "/objects/51", "MeshRenderer"},
        {"fewer pieces than bases", [](Fixture& x) { x.first["objects"].erase(25); }, "templates/check-01.template.json",
         "/objects/42/components/1/fields/baseList", "at most 3 pieces"},
        {"a base that is not tagged", [](Fixture& x) { x.first["objects"][35]["tag"] = "Untagged"; }, "templates/check-01.template.json",
         "/objects/43/components/1/fields/baseList/0", "expected \"Base\""},
        {"table view not set", [](Fixture& x) { x.first["objects"][43]["components"][1]["fields"]["cameraParent"] = nullptr; },
         "templates/check-01.template.json", "/objects/43/components/1/fields/cameraParent", "not set"},
        {"end volume not a trigger",
         [](Fixture& x) { x.first["objects"][43]["components"][0]["fields"]["isTrigger"] = false; }, "templates/check-01.template.json",
         "/objects/43", "isTrigger"},
        {"second level short of markers", [](Fixture& x) { x.second["objects"].erase(39); }, "templates/check-02.template.json", "/objects",
         "3 \"OldBase\" markers"},
        {"chip that never goes", [](Fixture& x) { x.chip["objects"][0]["components"].erase(2); }, "scenes/check.scene.json",
         "/objects/0/components/0/fields/sawDust/0", "Lifetime"},
        {"chip without a body", [](Fixture& x) { x.chip["objects"][0]["components"].erase(1); }, "scenes/check.scene.json",
         "/objects/0/components/0/fields/sawDust/0", "Rigidbody"},
        {"level the loader refuses", [](Fixture& x) { x.first["objects"][21]["components"][0]["fields"]["clamp"] = "wide"; },
         "templates/check-01.template.json", "/objects/21/components/0/fields/clamp", "refused by the loader"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        SetUp();
        fault.breakIt(f);
        const auto findings = Check();
        bool found = false;
        for (const auto& x : findings) {
            found = found || (x.file == fault.file && x.pointer == fault.pointer && x.problem.find(fault.words) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << fault.file << ": " << fault.pointer << ": ..." << fault.words << "...\ngot:\n" << All(findings);
        TearDown();
    }
}

} // namespace
