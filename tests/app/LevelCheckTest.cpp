// The level check against the shipped levels and against copies of them, each broken in one way.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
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

// The index of the object with `id` in a file's objects, and its JSON pointer.
size_t IndexOf(const json& file, int id) {
    const json& objects = file["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].value("id", -1) == id) return i;
    }
    throw std::runtime_error("no object " + std::to_string(id));
}
std::string At(const json& file, int id) { return "/objects/" + std::to_string(IndexOf(file, id)); }
json& Obj(json& file, int id) { return file["objects"][IndexOf(file, id)]; }

// Ids in the first level: the front holder, the last holder, the first base, the end volume (its
// EndGame is its second component), the conveyor; in the second, the last marker.
constexpr int FrontHolder = 117, LastHolder = 120, FirstBase = 125, EndVolume = 40, Conveyor = 10, LastMarker = 129;
// In the second: its first base and its first marker.
constexpr int SecondFirstBase = 123, FirstMarker = 126;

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
        Obj(f.first, FrontHolder)["template"] = "templates/check-piece.template.json";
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
    // Breaks the fixture and gives the pointer the finding must name.
    std::function<std::string(Fixture&)> breakIt;
    const char* file;
    const char* words; // part of the problem text
};

TEST_F(LevelCheckTest, EachFaultIsFoundWithItsFileAndPointer) {
    const std::string piece = "/objects/1";
    const std::vector<Fault> faults{
        {"painting piece off the paint layer", [&](Fixture& x) { x.piece["objects"][1]["layer"] = 0; return piece; },
         "templates/check-piece.template.json", "layer 6"},
        {"painting piece with a box collider",
         [&](Fixture& x) {
             x.piece["objects"][1]["components"][2] = {{"type", "BoxCollider"}, {"fields", {{"size", {1, 1, 1}}}}};
             return piece;
         },
         "templates/check-piece.template.json", "MeshCollider"},
        {"piece not tagged", [&](Fixture& x) { x.piece["objects"][1]["tag"] = "Untagged"; return piece; }, "templates/check-piece.template.json",
         "\"Player\""},
        {"piece without a renderer", [&](Fixture& x) { x.piece["objects"][1]["components"].erase(1); return piece; },
         "templates/check-piece.template.json", "MeshRenderer"},
        {"piece without a holder",
         [](Fixture& x) {
             json loose = x.piece["objects"][1];
             loose["id"] = 900;
             loose["parent"] = 1;
             x.first["objects"].push_back(loose);
             return At(x.first, 900);
         },
         "templates/check-01.template.json", "holder"},
        {"tagged object without a renderer",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 901}, {"name", "Tagged"}, {"tag", "Player"}, {"parent", 1}});
             return At(x.first, 901);
         },
         "templates/check-01.template.json", "MeshRenderer"},
        {"fewer pieces than bases",
         [](Fixture& x) {
             x.first["objects"].erase(IndexOf(x.first, LastHolder));
             return At(x.first, EndVolume) + "/components/1/fields/baseList";
         },
         "templates/check-01.template.json", "at most 3 pieces"},
        {"a base that is not tagged",
         [](Fixture& x) {
             Obj(x.first, FirstBase)["tag"] = "Untagged";
             return At(x.first, EndVolume) + "/components/1/fields/baseList/0";
         },
         "templates/check-01.template.json", "expected \"Base\""},
        {"table view not set",
         [](Fixture& x) {
             Obj(x.first, EndVolume)["components"][1]["fields"]["cameraParent"] = nullptr;
             return At(x.first, EndVolume) + "/components/1/fields/cameraParent";
         },
         "templates/check-01.template.json", "not set"},
        {"end volume not a trigger",
         [](Fixture& x) {
             Obj(x.first, EndVolume)["components"][0]["fields"]["isTrigger"] = false;
             return At(x.first, EndVolume);
         },
         "templates/check-01.template.json", "isTrigger"},
        {"second level short of markers",
         [](Fixture& x) {
             x.second["objects"].erase(IndexOf(x.second, LastMarker));
             return std::string("/objects");
         },
         "templates/check-02.template.json", "3 \"OldBase\" markers"},
        {"chip that never goes",
         [](Fixture& x) {
             x.chip["objects"][0]["components"].erase(2);
             return std::string("/objects/0/components/0/fields/sawDust/0");
         },
         "scenes/check.scene.json", "Lifetime"},
        {"chip without a body",
         [](Fixture& x) {
             x.chip["objects"][0]["components"].erase(1);
             return std::string("/objects/0/components/0/fields/sawDust/0");
         },
         "scenes/check.scene.json", "Rigidbody"},
        {"saw without its effect",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 910}, {"name", "Saw"}, {"parent", 1},
                                           {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}, {{"type", "Saw"}}}}});
             return At(x.first, 910) + "/components/1/fields/sawParticle";
         },
         "templates/check-01.template.json", "not set"},
        {"station without a trigger",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 911}, {"name", "Door"}, {"parent", 1},
                                           {"components", {{{"type", "BoxCollider"}}, {{"type", "RotationDoor"}}}}});
             return At(x.first, 911);
         },
         "templates/check-01.template.json", "isTrigger"},
        {"saw with no sawdust to throw",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 912}, {"name", "Saw"}, {"parent", 1},
                                           {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}},
                                                           {{"type", "Saw"}, {"fields", {{"sawParticle", {{"ref", 1}}}}}}}}});
             x.scene["objects"][0]["components"][0]["fields"].erase("sawDust");
             return std::string("/objects/0/components/0/fields/sawDust");
         },
         "scenes/check.scene.json", "no chip template"},
        {"paint chip that never goes",
         [](Fixture& x) {
             x.chip["objects"][0]["components"].erase(2);
             x.scene["objects"][0]["components"][0]["fields"].erase("sawDust");
             x.first["objects"].push_back(
                 {{"id", 913}, {"name", "Paint"}, {"parent", 1},
                  {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}},
                                  {{"type", "PainterTrigger"},
                                   {"fields", {{"paintColor", {{"asset", "materials/paint-red.material.json"}}},
                                               {"paintMaterial", {{"template", "templates/check-chip.template.json"}}}}}}}}});
             x.first["objects"].push_back({{"id", 914}, {"name", "Nozzle"}, {"parent", 913}, {"components", {{{"type", "Painter"}}}}});
             return At(x.first, 913) + "/components/1/fields/paintMaterial";
         },
         "templates/check-01.template.json", "Lifetime"},
        {"knife with nothing to cut",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 915}, {"name", "Knife"}, {"parent", 1},
                                           {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}, {{"type", "Knife"}}}}});
             return std::string("/objects/0");
         },
         "templates/check-01.template.json", "Slice"},
        {"two bases of one table overlap",
         [](Fixture& x) {
             Obj(x.first, FirstBase + 1)["transform"]["position"] = {-1.0, 0.03, 0};
             return At(x.first, FirstBase);
         },
         "templates/check-01.template.json", "overlaps the base \"Base 2\""},
        {"a base where a carried piece stands",
         [](Fixture& x) {
             // The marker brought down onto the board beside the first base, as level 6 once had it.
             Obj(x.second, FirstMarker)["transform"]["position"] = {-1.2, 1.13, 0.1};
             return At(x.second, SecondFirstBase);
         },
         "templates/check-02.template.json", "overlaps the marker \"Old Base 1\""},
        {"level the loader refuses",
         [](Fixture& x) {
             Obj(x.first, Conveyor)["components"][0]["fields"]["clamp"] = "wide";
             return At(x.first, Conveyor) + "/components/0/fields/clamp";
         },
         "templates/check-01.template.json", "refused by the loader"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        SetUp();
        const std::string pointer = fault.breakIt(f);
        const auto findings = Check();
        bool found = false;
        for (const auto& x : findings) {
            found = found || (x.file == fault.file && x.pointer == pointer && x.problem.find(fault.words) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected " << fault.file << ": " << pointer << ": ..." << fault.words << "...\ngot:\n" << All(findings);
        TearDown();
    }
}

} // namespace
