#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/SceneLoader.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/DeferredTemplateAttribute.h"
#include "platform/reflect/Fields.h"
#include "tests/common/ReadGuard.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// Files give the number, so 1 reads as Metallic.
enum class Finish : int32_t { Bare, Metallic, Painted };

// A plain struct with its own Reflect, used as a list element. It shows that field names and
// references also work below the component, with error pointers such as slots/0/weight.
struct Slot {
    Ref<Transform> at;
    float weight = 1;
    void Reflect(Fields& f) {
        f("at", at);
        f("weight", weight);
    }
};

struct Station : Component {
    float speed = 1;
    int32_t count = 0;
    bool on = false;
    std::string caption;
    Vector3 offset{0};
    Quaternion turn{1, 0, 0, 0};
    Color tint;
    Finish finish = Finish::Bare;
    std::vector<float> weights;
    std::vector<Slot> slots;
    Ref<SceneObject> level;
    // In a file this is an object id; the loader must find the Station on that object and refuses
    // the file if there is none.
    Ref<Station> next;
    Ref<Transform> camera;
    // Holds 0 to 255: the good scene stores 200, and 256 must be refused instead of wrapping to 0.
    uint8_t grade = 0;
    // null leaves it empty; a number fills it.
    std::optional<float> limit;
    // Shared by all instances, so SetUp has to reset it. It counts OnCreate calls, not constructed
    // objects, which is how the tests tell live components from those of a template or an inactive
    // object.
    static inline int created = 0;
    void OnCreate() override { ++created; }
    // These names are the keys allowed under "fields". An unknown key is answered with the list of
    // names, which one of the bad cases expects to begin with speed, so speed has to stay first.
    void Reflect(Fields& f) override {
        f("speed", speed);
        f("count", count);
        f("on", on);
        f("caption", caption);
        f("offset", offset);
        f("turn", turn);
        f("tint", tint);
        f("finish", finish);
        f("weights", weights);
        f("slots", slots);
        f("level", level);
        f("next", next);
        f("camera", camera);
        f("grade", grade);
        f("limit", limit);
    }
};
struct Marker : Component {};
// Names level templates as a game's level list does: built at their first copy.
struct Shelf : Component {
    std::vector<Ref<Station>> levels;
    void Reflect(Fields& f) override { f("levels", levels, DeferredTemplateAttribute()); }
};

class Loader : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "templates");
        AssetPaths::SetRoot(root);
        loader.Attach();
        WOODLINE_COMPONENT(Station);
        WOODLINE_COMPONENT(Marker);
        WOODLINE_COMPONENT(Shelf);
        Station::created = 0;
        Log::Clear();
    }
    void TearDown() override { AssetPaths::SetRoot({}); }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    // The error a bad file gives, as the loader words it.
    std::string Refusal(const std::string& rel) {
        Scene& s = world.CreateUnloadedScene("probe");
        try {
            loader.LoadInto(rel, s);
        } catch (const AssetError& e) {
            world.RemoveScene(s);
            return e.what();
        }
        world.RemoveScene(s);
        return "loaded";
    }

    ScratchDir root{"woodline-assets"};
    World world;
    // Declared after world because it is built with a reference to it; it is also destroyed first.
    SceneLoader loader{world};
};

// Object 1 refers to objects 2 and 3, which come later in the list, so references can only be
// settled once the objects exist. Object 3 is an instance of a template that overrides its name
// and position, while the "level" field refers to the same template as an asset.
const char* GoodScene = R"({
  "objects": [
    {"id": 1, "name": "Line", "tag": "Player", "layer": 6,
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Station", "fields": {
        "speed": 2.5, "count": 3, "on": true, "caption": "Level", "offset": [0, 1, 0],
        "turn": {"quaternion": [0, 0, 0, 1]}, "tint": "#ff0000", "finish": 1, "weights": [0.5, 1],
        "slots": [{"at": {"ref": 2}, "weight": 0.25}],
        "level": {"template": "templates/level.json"},
        "next": {"ref": 3}, "camera": {"ref": 2}, "grade": 200, "limit": null}}]},
    {"id": 2, "name": "Camera", "parent": 1, "transform": {"position": [0, 0, -1]}},
    {"id": 3, "template": "templates/level.json", "name": "Level A", "transform": {"position": [0, 0, 20]}}
  ]
})";

// The ids 10 and 11 count only within this file. The root refers to its inactive child, so each
// instance needs that reference turned towards its own child.
const char* LevelTemplate = R"({
  "objects": [
    {"id": 10, "name": "Level", "components": [{"type": "Station", "fields": {"next": {"ref": 11}, "speed": 9, "limit": 2}}]},
    {"id": 11, "name": "Holder", "parent": 10, "active": false, "components": [{"type": "Marker"}, {"type": "Station"}]}
  ]
})";

TEST_F(Loader, ReadsObjectsFieldsReferencesAndTemplates) {
    Write("templates/level.json", LevelTemplate);
    Write("main.json", GoodScene);
    ASSERT_TRUE(world.LoadSceneNow("main.json"));

    auto line = world.FindByName("Line");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->tag(), "Player");
    EXPECT_EQ(line->layer(), 6);
    EXPECT_NEAR(line->transform().eulerAngles().y, 90.0f, 1e-3f);
    auto st = line->GetComponent<Station>();
    EXPECT_EQ(st->speed, 2.5f);
    EXPECT_EQ(st->count, 3);
    EXPECT_TRUE(st->on);
    EXPECT_EQ(st->caption, "Level");
    // The colour text has no alpha part, which reads as opaque.
    EXPECT_EQ(st->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(st->finish, Finish::Metallic);
    EXPECT_EQ(st->weights, (std::vector<float>{0.5f, 1.0f}));
    EXPECT_EQ(st->grade, 200);
    // The file says null, in contrast to the template's 2, which is checked below.
    EXPECT_FALSE(st->limit);
    auto camera = world.FindByName("Camera");
    ASSERT_EQ(st->slots.size(), 1u);
    // Comparing addresses proves that the reference leads to the very transform of object 2 and
    // not to an equal one.
    EXPECT_EQ(st->slots[0].at.Get(), &camera->transform());
    EXPECT_EQ(st->slots[0].weight, 0.25f);
    EXPECT_EQ(st->camera.Get(), &camera->transform());
    EXPECT_EQ(camera->transform().parent(), &line->transform());

    // The template instance is a copy whose inner reference points inside the copy.
    auto levelA = world.FindByName("Level A");
    ASSERT_TRUE(levelA);
    // The file refers to object 3, the instance, so the link must lead to the Station on the
    // instance's root.
    EXPECT_EQ(st->next.Get(), levelA->GetComponent<Station>().Get());
    EXPECT_EQ(levelA->GetComponent<Station>()->speed, 9.0f);
    EXPECT_EQ(levelA->GetComponent<Station>()->limit, 2.0f); // copied from the template
    EXPECT_EQ(levelA->GetComponent<Station>()->next.Get(),
              levelA->transform().GetChild(0).sceneObject().GetComponent<Station>().Get());
    EXPECT_EQ(levelA->transform().position(), Vector3(0, 0, 20));
    // The template itself is an asset: never active, never found, and it can be instantiated.
    ASSERT_TRUE(st->level);
    EXPECT_FALSE(st->level->activeInHierarchy());
    // The two are those of Line and Level A. The Station on the inactive Holder is not counted,
    // nor are the two in the template asset; the creation counter must agree.
    EXPECT_EQ(world.FindAll<Station>().size(), 2u);
    EXPECT_EQ(Station::created, 2);
    // The asset is inactive as a whole but its copy is active. The child's own inactive flag is
    // kept, as the last check shows.
    SceneObject& copy = world.Instantiate(*st->level);
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_FALSE(copy.transform().GetChild(0).sceneObject().activeSelf());
}

TEST_F(Loader, DeferredTemplatesAreBuiltWholeAtTheirFirstCopy) {
    Write("templates/level.json", LevelTemplate);
    // The root after its child: found in the whole file.
    Write("templates/late.json", R"({"objects": [{"id": 2, "parent": 1, "components": [{"type": "Marker"}]},
        {"id": 1, "components": [{"type": "Station", "fields": {"speed": 4}}]}]})");
    // Their roots read; the faults below them show when they are built.
    Write("templates/broken.json", R"({"objects": [{"id": 1, "components": [{"type": "Station"}]},
        {"id": 2, "parent": 1, "components": [{"type": "Station", "fields": {"sped": 1}}]}]})");
    Write("templates/cut.json", R"({"objects": [{"id": 1, "components": [{"type": "Station"}]}, {"id": 2, )");
    Write("main.json", R"({"objects": [{"id": 1, "components": [{"type": "Shelf", "fields": {"levels": [
        {"template": "templates/level.json"}, {"template": "templates/late.json"},
        {"template": "templates/broken.json"}, {"template": "templates/cut.json"}]}}]}]})");
    ASSERT_TRUE(world.LoadSceneNow("main.json"));
    Ref<Shelf> shelf = world.FindFirst<Shelf>();
    ASSERT_EQ(shelf->levels.size(), 4u);
    for (const Ref<Station>& level : shelf->levels)
        ASSERT_TRUE(level);

    // The copy has the root's fields, its child and the reference into the copy; the template is whole too.
    SceneObject& copy = world.Instantiate(shelf->levels[0]->sceneObject());
    Ref<Station> top = copy.GetComponent<Station>();
    EXPECT_EQ(top->speed, 9.0f);
    ASSERT_EQ(copy.transform().childCount(), 1u);
    EXPECT_EQ(top->next.Get(), copy.transform().GetChild(0).sceneObject().GetComponent<Station>().Get());
    EXPECT_EQ(&loader.Template("templates/level.json"), &shelf->levels[0]->sceneObject());
    EXPECT_EQ(shelf->levels[0]->limit, 2.0f);
    SceneObject& late = world.Instantiate(shelf->levels[1]->sceneObject());
    EXPECT_EQ(late.GetComponent<Station>()->speed, 4.0f);
    ASSERT_EQ(late.transform().childCount(), 1u);
    EXPECT_TRUE(late.transform().GetChild(0).sceneObject().GetComponent<Marker>());

    // The copy that would finish a faulty one throws the fault, naming its file, and the template goes.
    for (const auto& [index, fault] :
         {std::pair<size_t, std::string>{2, "templates/broken.json: /objects/1/components/0/"
                                            "fields/sped: unknown field"},
          {3, "templates/cut.json: /objects/1/id: not valid JSON"}}) {
        try {
            world.Instantiate(shelf->levels[index]->sceneObject());
            ADD_FAILURE() << "copied " << fault;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(fault), std::string::npos) << e.what();
        }
        EXPECT_FALSE(shelf->levels[index]);
    }
    // A check of the scene still builds every template it names.
    Write("templates/broken.json", LevelTemplate);
    try {
        loader.Validate("main.json");
        ADD_FAILURE() << "the scene validated";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.file(), "templates/cut.json");
    }
}

struct BadFile {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    // Written unchanged as bad.json.
    std::string scene;
    std::string expected; // the pointer and the complaint
};

// `depth` arrays around a zero; a million of them once overflowed the loader's stack.
std::string Nested(size_t depth) { return std::string(depth, '[') + "0" + std::string(depth, ']'); }
// `at` followed by `levels` steps into the first element.
std::string FirstElements(std::string at, size_t levels) {
    for (size_t i = 0; i < levels; ++i)
        at += "/0";
    return at;
}

// Loader already derives from the gtest base class, so only the parameter interface is added here.
class LoaderRefuses : public Loader, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LoaderRefuses, TheWholeFileNamingPointerAndExpectation) {
    Write("templates/level.json", LevelTemplate);
    // These two templates include each other, so loading either must end in the cycle error and
    // not in endless recursion.
    Write("templates/a.json", R"({"objects": [{"id": 1, "template": "templates/b.json"}]})");
    Write("templates/b.json", R"({"objects": [{"id": 1, "template": "templates/a.json"}]})");
    Write("templates/two.json", R"({"objects": [{"id": 1}, {"id": 2}]})");
    // The depth limit has to hold inside templates too, so this one nests 100000 arrays in an
    // otherwise valid field.
    Write("templates/deep.json", R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"weights": )" +
                                     Nested(100000) + "}}]}]}");
    Write("bad.json", GetParam().scene);
    Write("good.json", R"({"objects": [{"id": 1, "name": "Running", "components": [{"type": "Station"}]}]})");
    // A running scene is needed first, to show that a failed load does not replace it. The counter
    // is read only afterwards, as this load creates a Station itself.
    ASSERT_TRUE(world.LoadSceneNow("good.json"));
    int before = Station::created;

    std::string error = Refusal("bad.json");
    // The expected text may be any part of the message, so a case can leave out the file name or a
    // long tail.
    EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
    // This matters for the case with a name of over a million characters and for those with very
    // deep nesting.
    EXPECT_LT(error.size(), 400u) << "a refusal quotes at most a short piece of the file";

    // Through LoadScene the running scene stays as it was and nothing of the bad file appears.
    EXPECT_FALSE(world.LoadSceneNow("bad.json"));
    EXPECT_TRUE(world.FindByName("Running"));
    // The single object is Running, so neither the scratch scene nor the failed load left anything
    // behind.
    EXPECT_EQ(world.ObjectCount(), 1u);
    EXPECT_EQ(Station::created, before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoaderRefuses,
    ::testing::Values(
        BadFile{"UnknownComponent", R"({"objects": [{"id": 1, "components": [{"type": "Nope"}]}]})",
                "bad.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        BadFile{
            "UnknownField", R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"sped": 1}}]}]})",
            "bad.json: /objects/0/components/0/fields/sped: unknown field \"sped\" of Station; its fields are: speed"},
        BadFile{"WrongType",
                R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"speed": "fast"}}]}]})",
                "bad.json: /objects/0/components/0/fields/speed: expected a number, got a string"},
        BadFile{
            "WrongNestedType",
            R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"slots": [{"weight": true}]}}]}]})",
            "/objects/0/components/0/fields/slots/0/weight: expected a number, got a boolean"},
        BadFile{"ByteOutOfRange",
                R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"grade": 256}}]}]})",
                "/objects/0/components/0/fields/grade: integer 256 is out of range"},
        BadFile{"OptionalOfWrongType",
                R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"limit": "high"}}]}]})",
                "/objects/0/components/0/fields/limit: expected a number, got a string"},
        BadFile{"DanglingRef",
                R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"next": {"ref": 7}}}]}]})",
                "/objects/0/components/0/fields/next/ref: dangling reference: no object has id 7"},
        BadFile{
            "RefWithoutComponent",
            R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"next": {"ref": 2}}}]}, {"id": 2}]})",
            "/objects/0/components/0/fields/next: object 2 has no component that fits a reference to Station"},
        BadFile{"MissingTemplate", R"({"objects": [{"id": 1, "template": "templates/none.json"}]})",
                "bad.json: /objects/0/template: template refused: templates/none.json: /: cannot open"},
        BadFile{"MissingDeferredTemplate",
                R"({"objects": [{"id": 1, "components": [{"type": "Shelf", "fields": {"levels": [
                    {"template": "templates/none.json"}]}}]}]})",
                "bad.json: /objects/0/components/0/fields/levels/0/template: template refused: templates/none.json: "
                "/: cannot open"},
        BadFile{"CyclicTemplate", R"({"objects": [{"id": 1, "template": "templates/a.json"}]})",
                "cyclic template: templates/a.json -> templates/b.json -> templates/a.json"},
        BadFile{"TemplateWithTwoRoots", R"({"objects": [{"id": 1, "template": "templates/two.json"}]})",
                "templates/two.json: /objects: a template has exactly one root object"},
        BadFile{"DanglingParent", R"({"objects": [{"id": 1, "parent": 4}]})", "/objects/0/parent: no object has id 4"},
        BadFile{"ParentLoop", R"({"objects": [{"id": 1, "parent": 2}, {"id": 2, "parent": 1}]})",
                "parent chain loops back"},
        BadFile{"DuplicateId", R"({"objects": [{"id": 1}, {"id": 1}]})", "/objects/1/id: duplicate id 1"},
        BadFile{"BadLayer", R"({"objects": [{"id": 1, "layer": 40}]})",
                "/objects/0/layer: expected an integer layer 0..31"},
        BadFile{"UnknownObjectKey", R"({"objects": [{"id": 1, "colour": 1}]})", "/objects/0/colour: unknown key"},
        BadFile{"NotJson", R"({"objects": [)",
                "bad.json: /objects/0: not valid JSON at line 1, column 13: syntax error while parsing value - "
                "unexpected end of input"},
        BadFile{"TrailingText", "{\"objects\": []}\n}",
                "bad.json: /: not valid JSON at line 2, column 1: syntax error"},
        BadFile{"NumberOverflow", "{\"objects\": [{\"id\": 1,\n \"transform\": {\"position\": [0, 1e999, 0]}}]}",
                "bad.json: /objects/0/transform/position/1: not valid JSON at line 2, column 36: number overflow "
                "parsing '1e999'"},
        BadFile{"FloatOverflow",
                R"({"objects": [{"id": 1, "components": [{"type": "Station", "fields": {"speed": -1e300}}]}]})",
                "bad.json: /objects/0/components/0/fields/speed: expected a number within float range, got -1e+300"},
        BadFile{"HugeBadString", "{\"objects\": [{\"id\": 1, \"name\": \"" + std::string(1 << 20, 'a') + "\x01\"}]}",
                "bad.json: /objects/0/name: not valid JSON at line 1, column 1048609: syntax error while parsing value "
                "- invalid string"},
        // Levels: the file's object, "objects", the object, "transform", then "position" and its 59 allowed inner
        // arrays.
        BadFile{"DeepPosition", R"({"objects": [{"id": 1, "transform": {"position": )" + Nested(1000000) + "}}]}",
                FirstElements("bad.json: /objects/0/transform/position", 60) +
                    ": nested deeper than 64 arrays and objects"},
        BadFile{"DeepTemplate", R"({"objects": [{"id": 1, "template": "templates/deep.json"}]})",
                FirstElements("templates/deep.json: /objects/0/components/0/fields/weights", 58) +
                    ": nested deeper than 64 arrays and objects"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loader, AssetPathsCannotLeaveTheAssetsFolder) {
    EXPECT_THROW(AssetPaths::Resolve("../secret.json"), std::invalid_argument);
    // The first step up only cancels scenes; the second one leaves the root.
    EXPECT_THROW(AssetPaths::Resolve("scenes/../../x"), std::invalid_argument);
    EXPECT_THROW(AssetPaths::Resolve("/etc/passwd"), std::invalid_argument);
    // A step that stays inside is allowed and is removed from the result.
    EXPECT_EQ(AssetPaths::Resolve("scenes/./main.json"), root / "scenes/main.json");
    // Resolve throws std::invalid_argument, but the loader must report the same fault as an
    // AssetError, the only type Refusal catches.
    EXPECT_NE(Refusal("../x.json").find("leaves the assets folder"), std::string::npos);
}

TEST_F(Loader, RefusesFoldersPipesAndOversizedFiles) {
    // Sparse, so the test writes nothing: zero bytes one past the limit.
    Write("huge.json", "");
    fs::resize_file(root / "huge.json", (64u << 20) + 1);
    // Opening a pipe waits for a writer, which never comes.
    ASSERT_EQ(::mkfifo((root / "pipe.json").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "templates/pipe.json").c_str(), 0600), 0);
    Write("piped.json", R"({"objects": [{"id": 1, "template": "templates/pipe.json"}]})");
    struct Bad {
        std::string file;
        std::string expected;
        std::string pipe; // the pipe a missing refusal would block on
    };
    const Bad bads[] = {
        {"templates", "templates: /: is a folder, expected a JSON file", ""},
        {"huge.json", "huge.json: /: larger than 64 MiB", ""},
        {"pipe.json", "pipe.json: /: is a named pipe, not a regular file", "pipe.json"},
        {"piped.json",
         "piped.json: /objects/0/template: template refused: templates/pipe.json: /: is a named pipe, not a regular "
         "file",
         "templates/pipe.json"},
    };
    for (const Bad& bad : bads) {
        std::string error;
        ReturnsWithoutHanging([&] { error = Refusal(bad.file); }, root / bad.pipe);
        EXPECT_NE(error.find(bad.expected), std::string::npos) << error;
    }
}

TEST_F(Loader, ReloadKeepsMarkedObjectsAndBuildsTheSceneAfresh) {
    Write("templates/level.json", LevelTemplate);
    Write("main.json", GoodScene);
    // Makes main.json the scene with index 0, which LoadScene(0) relies on below.
    world.SetBuildScenes({"main.json"});
    ASSERT_TRUE(world.LoadSceneNow("main.json", 0));
    // A Ref turns false once its object is destroyed, which a plain pointer could not show.
    Ref<SceneObject> oldLine = world.FindByName("Line");
    auto& piece = world.CreateObject("piece");
    piece.SetTag("Old");
    // The piece hangs below an object that the reload destroys, so keeping it must also save it
    // from going down with its parent.
    piece.transform().SetParent(&world.FindByName("Level A")->transform());
    KeepAcrossLoads(piece);

    // This only asks for the load; the frame that follows carries it out.
    LoadScene(0);
    world.RunFrame(1.0 / 60);
    EXPECT_FALSE(oldLine);
    auto newLine = world.FindByName("Line");
    ASSERT_TRUE(newLine);
    EXPECT_NE(newLine.Get(), oldLine.Get());
    // Exactly one: the piece is neither lost nor doubled.
    ASSERT_EQ(FindAllWithTag("Old").size(), 1u);
    // Again Line and Level A, now from the new scene; leftovers of the old one would raise the
    // count.
    EXPECT_EQ(world.FindAll<Station>().size(), 2u);
    EXPECT_EQ(world.ActiveScene().buildIndex(), 0);
}

} // namespace
