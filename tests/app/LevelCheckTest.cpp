// The level check against the shipped levels and against copies of them, each broken in one way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/woodline/LevelCheck.h"
#include "platform/app/Application.h"
#include "platform/assets/AssetPaths.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/RequiredAttribute.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Engine;

namespace {

// A missing or malformed file makes parse throw, which fails the test at once instead of going on
// with empty data.
json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}
// The temporary stream closes at the end of the statement, so the file is complete before anything
// reads it.
void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(2); }

// The index of the object with `id` in a file's objects, and its JSON pointer.
size_t IndexOf(const json& file, int id) {
    const json& objects = file["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        // An object without an id counts as -1 and so matches none of the ids used here.
        if (objects[i].value("id", -1) == id) return i;
    }
    // Throwing makes a fault that names an id no longer in the shipped level fail loudly rather
    // than edit the wrong object.
    throw std::runtime_error("no object " + std::to_string(id));
}
// The pointer holds the position in the array, not the id, so take it after any insertion or
// removal: erasing an earlier object moves this one down by one.
std::string At(const json& file, int id) { return "/objects/" + std::to_string(IndexOf(file, id)); }
// The reference points into the objects array and does not outlive a push_back or erase on it.
json& Obj(json& file, int id) { return file["objects"][IndexOf(file, id)]; }

// Ids in the first level: the front holder, the last holder, the first base, the end volume (its
// EndGame is its second component), the conveyor; in the second, the last marker.
constexpr int FrontHolder = 117, LastHolder = 120, FirstBase = 125, EndVolume = 40, Conveyor = 10, LastMarker = 129;
// In the second: its first base and its first marker.
constexpr int SecondFirstBase = 123, FirstMarker = 126;

// A copy of the assets with a two-level pair: the first level's front holder holds a painting piece,
// the scene's GameManager lists the pair and one chip.
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept moves check an invariant the check takes for a throw
struct Fixture {
    // The documents are edited in memory only; Check writes them to disk just before the run.
    json scene, first, second, piece, chip;
};

// A component no station list names, with a field it cannot do without: the check finds the need
// from the field itself.
class NeedsTarget : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> target;
    void Reflect(Engine::Fields& f) override { f("target", target, Engine::RequiredAttribute()); }
};

class LevelCheckTest : public ::testing::Test {
protected:
    // Tests of many faults call it again for a fresh copy.
    void SetUp() override {
        WOODLINE_COMPONENT(NeedsTarget);
        fs::remove_all(root / "assets");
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
                          {{"levels",
                            {{{"template", "templates/check-01.template.json"}},
                             {{"template", "templates/check-02.template.json"}}}},
                           {"sawDust", {{{"template", "templates/check-chip.template.json"}}}}}}}}}}}}};
    }
    void TearDown() override { AssetPaths::SetRoot({}); }

    std::vector<LevelCheck::Finding> Check(const std::string& scene = "scenes/check.scene.json") {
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
        return check.Run(scene);
    }

    static std::string All(const std::vector<LevelCheck::Finding>& findings) {
        std::string s;
        for (const auto& x : findings)
            s += x.Text() + "\n";
        return s;
    }

    // A finding in `file` at `pointer` whose problem holds `words`, its line naming the place once.
    static bool Names(const std::vector<LevelCheck::Finding>& findings, const std::string& file,
                      const std::string& pointer, const std::string& words) {
        const std::string place = file + ": " + pointer + ": ";
        for (const auto& x : findings) {
            const std::string line = x.Text();
            const size_t first = line.find(place);
            if (x.file == file && x.pointer == pointer && x.problem.find(words) != std::string::npos &&
                first != std::string::npos && line.find(place, first + 1) == std::string::npos) {
                return true;
            }
        }
        return false;
    }

    ScratchDir root{"woodline-levelcheck"};
    Fixture f;
};

TEST(LevelCheckShipped, TheMainSceneAndItsLevelsPass) {
    AppSettings settings;
    const ScratchDir dataDir{"woodline-levelcheck-shipped"};
    settings.dataDir = dataDir.String();
    Application app(settings);
    LevelCheck check(app.loader());
    const auto findings = check.Run("scenes/main.scene.json");
    std::string text;
    for (const auto& x : findings)
        text += x.Text() + "\n";
    EXPECT_TRUE(findings.empty()) << text;
    EXPECT_GE(check.levelsChecked(), 2u);
}

// The baseline for the fault table: as the untouched fixture gives no findings, a finding there
// comes from the one edit made.
TEST_F(LevelCheckTest, TheIntactFixturePasses) {
    const auto findings = Check();
    EXPECT_TRUE(findings.empty()) << All(findings);
}

// One way to break the fixture and the finding it must cause. The file and pointer must match
// exactly, the words only have to occur in the problem text.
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
        {"painting piece off the paint layer",
         [&](Fixture& x) {
             x.piece["objects"][1]["layer"] = 0;
             return piece;
         },
         "templates/check-piece.template.json", "layer 6"},
        {"painting piece with a box collider",
         [&](Fixture& x) {
             x.piece["objects"][1]["components"][2] = {{"type", "BoxCollider"}, {"fields", {{"size", {1, 1, 1}}}}};
             return piece;
         },
         "templates/check-piece.template.json", "MeshCollider"},
        {"piece not tagged",
         [&](Fixture& x) {
             x.piece["objects"][1]["tag"] = "Untagged";
             return piece;
         },
         "templates/check-piece.template.json", "\"Player\""},
        {"piece without a renderer",
         [&](Fixture& x) {
             x.piece["objects"][1]["components"].erase(1);
             return piece;
         },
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
             x.first["objects"].push_back(
                 {{"id", 910},
                  {"name", "Saw"},
                  {"parent", 1},
                  {"components", {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}, {{"type", "Saw"}}}}});
             return At(x.first, 910) + "/components/1/fields/sawParticle";
         },
         "templates/check-01.template.json", "not set"},
        {"a required field left unset",
         [](Fixture& x) {
             x.first["objects"].push_back(
                 {{"id", 912}, {"name", "Needs"}, {"parent", 1}, {"components", {{{"type", "NeedsTarget"}}}}});
             return At(x.first, 912) + "/components/0/fields/target";
         },
         "templates/check-01.template.json", "NeedsTarget.target is not set"},
        {"station without a trigger",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 911},
                                           {"name", "Door"},
                                           {"parent", 1},
                                           {"components", {{{"type", "BoxCollider"}}, {{"type", "RotationDoor"}}}}});
             return At(x.first, 911);
         },
         "templates/check-01.template.json", "isTrigger"},
        {"saw with no sawdust to throw",
         [](Fixture& x) {
             x.first["objects"].push_back({{"id", 912},
                                           {"name", "Saw"},
                                           {"parent", 1},
                                           {"components",
                                            {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}},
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
                 {{"id", 913},
                  {"name", "Paint"},
                  {"parent", 1},
                  {"components",
                   {{{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}},
                    {{"type", "PainterTrigger"},
                     {"fields",
                      {{"paintColor", {{"asset", "materials/paint-red.material.json"}}},
                       {"paintMaterial", {{"template", "templates/check-chip.template.json"}}}}}}}}});
             x.first["objects"].push_back(
                 {{"id", 914}, {"name", "Nozzle"}, {"parent", 913}, {"components", {{{"type", "Painter"}}}}});
             return At(x.first, 913) + "/components/1/fields/paintMaterial";
         },
         "templates/check-01.template.json", "Lifetime"},
        {"knife with nothing to cut",
         [](Fixture& x) {
             x.first["objects"].push_back(
                 {{"id", 915},
                  {"name", "Knife"},
                  {"parent", 1},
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
        EXPECT_TRUE(Names(findings, fault.file, pointer, fault.words))
            << "expected " << fault.file << ": " << pointer << ": ..." << fault.words << "...\ngot:\n"
            << All(findings);
        TearDown();
    }
}

// Faults of the shipped main scene, or of a template it reaches, that the game refuses to load: the check
// reports the loader's words with the file and pointer, and checks no level past them.
struct Refusal {
    const char* name;
    // Breaks the copied main scene (or writes a template beside it) and gives the pointer of the fault.
    std::function<std::string(json& scene, const fs::path& templates)> breakIt;
    const char* file;
    const char* words;
};

// Stands in for 2^70 written as an integer, which a json value cannot hold; replaced in the written text.
constexpr const char* Raw2To70 = "@2^70@";

std::vector<Refusal> Refusals() {
    const char* scene = "scenes/main.scene.json";
    // Objects of the main scene: the camera (a position), the sun, the canvas and its first child.
    const auto position = [](const json& value) {
        return [value](json& s, const fs::path&) {
            s["objects"][1]["transform"]["position"] = value;
            return std::string("/objects/1/transform/position");
        };
    };
    const auto sun = [](const char* key, const json& value, const char* at) {
        return [key, value, at](json& s, const fs::path&) {
            s["objects"][2][key] = value;
            return std::string(at);
        };
    };
    return {
        {"unknown component type",
         [](json& s, const fs::path&) {
             s["objects"][2]["components"][0]["type"] = "Lamp";
             return std::string("/objects/2/components/0/type");
         },
         scene, "unknown component type \"Lamp\""},
        {"component without a type",
         [](json& s, const fs::path&) {
             s["objects"][2]["components"][0].erase("type");
             return std::string("/objects/2/components/0/type");
         },
         scene, "expected the name of a component type"},
        {"duplicate id", sun("id", 2, "/objects/2/id"), scene, "duplicate id 2"},
        {"id 2^70", sun("id", Raw2To70, "/objects/2/id"), scene, "expected an integer id"},
        {"layer 32", sun("layer", 32, "/objects/2/layer"), scene, "expected an integer layer 0..31"},
        {"layer -2147483649", sun("layer", -2147483649LL, "/objects/2/layer"), scene,
         "expected an integer layer 0..31"},
        {"layer 1.5", sun("layer", 1.5, "/objects/2/layer"), scene, "expected an integer layer 0..31"},
        {"unknown key", sun("colour", "red", "/objects/2/colour"), scene, "unknown key"},
        {"parent cycle",
         [](json& s, const fs::path&) {
             // The canvas below its own first child; the loader names the child, which it meets after.
             auto& objects = s["objects"];
             size_t canvas = 0;
             while (objects[canvas]["id"] != 10)
                 ++canvas;
             objects[canvas]["parent"] = 11;
             size_t child = 0;
             while (objects[child]["id"] != 11)
                 ++child;
             return "/objects/" + std::to_string(child) + "/parent";
         },
         scene, "loops back"},
        {"position as a string", position("up"), scene, "expected an array of 3 numbers, got a string"},
        {"position null", position(nullptr), scene, "expected an array of 3 numbers, got null"},
        {"position an object", position(json::object()), scene, "expected an array of 3 numbers, got an object"},
        {"position a boolean", position(true), scene, "expected an array of 3 numbers, got a boolean"},
        {"position too short", position({0, 5}), scene, "expected an array of 3 numbers, got an array of 2"},
        {"position too long", position({0, 5, -10, 1}), scene, "expected an array of 3 numbers, got an array of 4"},
        {"position 1e39",
         [](json& s, const fs::path&) {
             s["objects"][1]["transform"]["position"] = {0, 1e39, -10};
             return std::string("/objects/1/transform/position/1");
         },
         scene, "float range"},
        {"unknown transform key",
         [](json& s, const fs::path&) {
             s["objects"][1]["transform"]["size"] = 2;
             return std::string("/objects/1/transform/size");
         },
         scene, "unknown key"},
        {"scene that includes itself",
         [](json& s, const fs::path&) {
             s["objects"].push_back({{"id", 900}, {"template", "scenes/main.scene.json"}});
             return "/objects/" + std::to_string(s["objects"].size() - 1) + "/template";
         },
         scene, "cyclic template"},
        {"scene that includes itself through a template",
         [](json& s, const fs::path& templates) {
             WriteJson(templates / "loop.template.json",
                       {{"objects", {{{"id", 1}, {"template", "scenes/main.scene.json"}}}}});
             s["objects"].push_back({{"id", 900}, {"template", "templates/loop.template.json"}});
             return std::string("/objects/0/template");
         },
         "templates/loop.template.json", "cyclic template"},
        {"chip template that includes itself",
         [](json&, const fs::path& templates) {
             json chip = ReadJson(templates / "chip-sawdust-pine.template.json");
             chip["objects"].push_back(
                 {{"id", 900}, {"parent", 1}, {"template", "templates/chip-sawdust-pine.template.json"}});
             WriteJson(templates / "chip-sawdust-pine.template.json", chip);
             return "/objects/" + std::to_string(chip["objects"].size() - 1) + "/template";
         },
         "templates/chip-sawdust-pine.template.json", "cyclic template"},
    };
}

TEST_F(LevelCheckTest, TheMainSceneIsRefusedWhereTheGameRefusesIt) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.name);
        SetUp();
        const fs::path at = root / "assets" / "scenes" / "main.scene.json";
        json scene = ReadJson(at);
        const std::string pointer = r.breakIt(scene, root / "assets" / "templates");
        std::string text = scene.dump(1);
        if (const size_t raw = text.find(std::string("\"") + Raw2To70 + "\""); raw != std::string::npos) {
            text.replace(raw, std::strlen(Raw2To70) + 2, "1180591620717411303424");
        }
        std::ofstream(at) << text;
        const auto findings = Check("scenes/main.scene.json");
        EXPECT_TRUE(Names(findings, r.file, pointer, r.words))
            << "expected " << r.file << ": " << pointer << ": ..." << r.words << "...\ngot:\n"
            << All(findings);
        TearDown();
    }
}

// Runs the game binary with `args` and WOODLINE_ASSETS set to `assets`, output to `log`; the wait status.
int RunGame(const std::vector<std::string>& args, const fs::path& assets, const fs::path& log) {
    std::vector<std::string> env{"WOODLINE_ASSETS=" + assets.string()};
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "WOODLINE_ASSETS=", 16) != 0) env.emplace_back(*e);
    }
    std::vector<std::string> argv{WOODLINE_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> out;
        for (std::string& x : v)
            out.push_back(x.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argvp = pointers(argv), envp = pointers(env);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argvp[0], &files, nullptr, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (failed) throw std::runtime_error(std::string("cannot start the game: ") + std::strerror(failed));
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The gate CI runs: a scene that includes itself ends the run with one finding and exit 1, as the game refuses it.
TEST_F(LevelCheckTest, TheCommandExitsWithOneOnASceneThatIncludesItself) {
    const fs::path at = root / "assets" / "scenes" / "main.scene.json";
    json scene = ReadJson(at);
    scene["objects"].push_back({{"id", 900}, {"template", "scenes/main.scene.json"}});
    WriteJson(at, scene);
    const int status =
        RunGame({"--check-levels", "--data-dir", (root / "data").string()}, root / "assets", root / "out.txt");
    std::ifstream in(root / "out.txt");
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(
        out.find("scenes/main.scene.json: /objects/" + std::to_string(scene["objects"].size() - 1) + "/template: "),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("cyclic template"), std::string::npos) << out;
    EXPECT_NE(out.find("0 levels checked, 1 finding\n"), std::string::npos) << out;
}

} // namespace
