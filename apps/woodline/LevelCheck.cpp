#include "LevelCheck.h"
#include "TableOverlap.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "game/flow/GameManager.h"
#include "platform/assets/AssetError.h"
#include "platform/assets/JsonFile.h"
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"
#include "platform/reflect/AttributeCollector.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/RequiredAttribute.h"

using nlohmann::json;

namespace {

// Stations: each needs a trigger collider on its own object.
const std::vector<const char*>& Stations() {
    static const std::vector<const char*> stations{"Knife",        "Saw",    "Carver",         "CarverPointTrigger",
                                                   "ShapeShifter", "Polish", "PainterTrigger", "RotationDoor"};
    return stations;
}

// The fields a component type reads without checking them, as its Reflect marks them
// (RequiredAttribute); none for a type the registry does not know.
const std::vector<std::string>& RequiredFields(const std::string& type) {
    static std::map<std::string, std::vector<std::string>> known;
    auto it = known.find(type);
    if (it != known.end()) return it->second;
    std::vector<std::string> fields;
    if (const Engine::ComponentInfo* info = Engine::ComponentRegistry::Find(type)) {
        const std::unique_ptr<Engine::Component> sample(info->create());
        Engine::AttributeCollector attributes;
        sample->Reflect(attributes);
        for (const auto& e : attributes.entries) {
            if (dynamic_cast<const Engine::RequiredAttribute*>(e.attribute.get())) fields.push_back(e.field);
        }
    }
    return known.emplace(type, std::move(fields)).first->second;
}
const std::set<std::string> ColliderTypes{"BoxCollider", "MeshCollider", "SphereCollider", "CapsuleCollider"};
// The layer the paint nozzles cast against, as they read it.
constexpr int32_t PaintLayer = Engine::Physics::PaintableLayer;

// Declared early because FileScope points to Nodes and Node points back to its FileScope.
struct Node;
// One component entry of an object. `fields` points into the JSON that Forest caches, so a Part
// must not outlive its Forest.
struct Part {
    std::string type;
    const json* fields = nullptr; // null when the component names no fields
    // JSON pointer of the component entry, such as /objects/2/components/0; callers append
    // "/fields/" and a field name to it.
    std::string pointer;
    // A missing field, a null value and a component without a fields object all give null, so
    // callers can treat them alike as "not set".
    const json* Field(const char* name) const {
        if (!fields || !fields->is_object()) return nullptr;
        auto it = fields->find(name);
        return it == fields->end() || it->is_null() ? nullptr : &*it;
    }
};

// One file's objects, by id, so references can be followed.
struct FileScope {
    std::string file;
    // Ids count within one file only. If two entries share an id, the later one replaces the
    // earlier.
    std::map<int64_t, Node*> byId;
};

// A file and a JSON pointer into it. An empty file stands for "no place", which is what Via
// returns for an object that no template reference brought in.
struct Where {
    std::string file, pointer;
};

struct Node {
    Where at;  // the object entry that defines it
    Where via; // set on a template's root copy: the object in the including file
    // Where Target looks up the ids in this node's fields: the file that defines the object, not
    // the one that includes it.
    const FileScope* scope = nullptr;
    std::string name = "Object", tag = "Untagged";
    int32_t layer = 0;
    // Kept apart from `at` because a template reference can override the tag or layer, and the
    // entry to edit is then in the including file.
    Where tagAt, layerAt;
    std::vector<Part> parts;
    // Plain links: Forest owns the nodes. Both are filled in only after all entries of the file
    // have been made.
    Node* parent = nullptr;
    std::vector<Node*> children;

    const Part* Get(const std::string& type) const {
        for (const Part& p : parts) {
            if (p.type == type) return &p;
        }
        return nullptr;
    }
    bool Has(const std::string& type) const { return Get(type) != nullptr; }
    const Part* Collider() const {
        for (const Part& p : parts) {
            if (ColliderTypes.count(p.type)) return &p;
        }
        return nullptr;
    }
    template <class Fn> void Walk(Fn&& fn) {
        fn(*this);
        for (Node* c : children)
            c->Walk(fn);
    }
};

// Authored object trees with the file and pointer of every object, templates expanded in place.
class Forest {
public:
    // Each file is parsed once. The reference stays good while further files are added, since
    // std::map does not move its values; Build relies on this when a nested template is read
    // halfway through its own document.
    const json& File(const std::string& path) {
        auto it = files_.find(path);
        if (it == files_.end()) it = files_.emplace(path, Engine::JsonFile::Read(path)).first;
        return it->second;
    }

    // The roots of a file's objects; `via` marks the copy of a template's root.
    std::vector<Node*> Build(const std::string& path, const Where& via = {}) {
        const json& doc = File(path);
        // Allocated on its own so that the address stored in Node::scope stays good after the move
        // into scopes_ and while that vector grows.
        auto scope = std::make_unique<FileScope>();
        scope->file = path;
        // Parents are linked in a second pass over these pairs, because an entry may name a parent
        // that stands later in the list.
        std::vector<std::pair<Node*, const json*>> made;
        const json& objects = doc.at("objects");
        for (size_t i = 0; i < objects.size(); ++i) {
            const json& o = objects[i];
            const std::string at = "/objects/" + std::to_string(i);
            Node* n = nullptr;
            if (o.contains("template")) {
                const std::string tpl = o["template"].get<std::string>();
                // Each reference builds fresh nodes, so two uses of one template give two separate
                // trees with their own tags, parents and `via`; only the parsed JSON is shared.
                std::vector<Node*> roots = Build(tpl, {path, at});
                n = roots.front();
            } else {
                nodes_.push_back(std::make_unique<Node>());
                n = nodes_.back().get();
                n->at = {path, at};
                n->tagAt = {path, at};
                n->layerAt = {path, at};
                if (o.contains("components")) {
                    const json& cs = o["components"];
                    for (size_t c = 0; c < cs.size(); ++c) {
                        Part p;
                        p.type = cs[c].value("type", "");
                        if (cs[c].contains("fields")) p.fields = &cs[c]["fields"];
                        p.pointer = at + "/components/" + std::to_string(c);
                        n->parts.push_back(p);
                    }
                }
            }
            // Keys that a template reference overrides on the copy.
            if (o.contains("name")) n->name = o["name"].get<std::string>();
            if (o.contains("tag")) {
                n->tag = o["tag"].get<std::string>();
                // From here on a tag finding points at the overriding entry. Without an override
                // it stays at the template's own entry.
                n->tagAt = {path, at};
            }
            if (o.contains("layer")) {
                n->layer = o["layer"].get<int32_t>();
                n->layerAt = {path, at};
            }
            // The id of a template reference leads to the root of the copy. Ids used inside the
            // template stay in that file's own scope and cannot clash with these.
            if (o.contains("id")) scope->byId[o["id"].get<int64_t>()] = n;
            made.emplace_back(n, &o);
        }
        std::vector<Node*> roots;
        for (auto& [n, o] : made) {
            if (o->contains("parent")) {
                Node* p = scope->byId.at((*o)["parent"].get<int64_t>());
                n->parent = p;
                p->children.push_back(n);
            } else {
                roots.push_back(n);
            }
        }
        for (auto& [n, o] : made) {
            // The root of a template copy fails this test and keeps the scope its own Build gave
            // it, so its references are still resolved among the template's ids.
            if (n->at.file == path) n->scope = scope.get();
        }
        // If the root entry is itself a template reference, this replaces the mark set by the
        // inner Build, so the outermost including entry is the one kept on that node.
        if (!via.file.empty() && !roots.empty()) roots.front()->via = via;
        scopes_.push_back(std::move(scope));
        return roots;
    }

    // The object a {"ref": id} field names, or null.
    static Node* Target(const Node& from, const json& value) {
        // Anything but {"ref": id}, an id unknown in the defining file or a node without a scope
        // gives null, and the caller decides what to report.
        if (!value.is_object() || !value.contains("ref") || !from.scope) return nullptr;
        auto it = from.scope->byId.find(value["ref"].get<int64_t>());
        return it == from.scope->byId.end() ? nullptr : it->second;
    }

private:
    std::map<std::string, json> files_;
    // Each Node has its own allocation, so the raw pointers in byId, parent, children and Run's
    // lists stay good as the vector grows.
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<FileScope>> scopes_;
};

class Checker {
public:
    // Holds a reference to Run's result list. Run also adds loader errors to that list directly,
    // so the findings stay in the order they were found.
    Checker(std::vector<LevelCheck::Finding>& out) : out_(out) {}

    void Report(const Where& at, const std::string& problem, const Where& via = {}) {
        std::string v = via.file.empty() ? "" : via.file + " " + via.pointer;
        out_.push_back({at.file, at.pointer, problem, v});
    }
    // The level object that includes `n`, for findings inside a copied template.
    static Where Via(const Node& n) {
        // Climbs until the nearest marked ancestor. Inside nested templates this is the innermost
        // include; an object written directly in the level file has none.
        for (const Node* p = &n; p; p = p->parent) {
            if (!p->via.file.empty()) return p->via;
        }
        return {};
    }

    void Workpiece(Node& n, bool needsHolder) {
        const Where via = Via(n);
        const Part* wood = n.Get("Wood");
        if (n.tag != "Player")
            Report(n.tagAt,
                   "a workpiece is tagged \"Player\" (the table picks and the paint finds it by it), got \"" + n.tag +
                       "\"",
                   via);
        if (!n.Has("MeshRenderer")) Report(n.at, "a workpiece needs a MeshRenderer on its own object", via);
        if (!n.Has("MeshFilter")) Report(n.at, "a workpiece needs a MeshFilter on its own object", via);
        if (!n.Collider()) Report(n.at, "a workpiece needs a collider on its own object", via);
        if (needsHolder && (!n.parent || n.parent->Has("Level"))) {
            Report(n.at, "a workpiece sits below a holder object that the conveyor moves, not at the level's root",
                   via);
        }
        const json* painting = wood ? wood->Field("painting") : nullptr;
        if (painting && painting->is_boolean() && painting->get<bool>()) {
            if (n.layer != PaintLayer) {
                Report(n.layerAt,
                       "a painting workpiece lies on layer " + std::to_string(PaintLayer) +
                           " (the paint nozzles cast against it), got " + std::to_string(n.layer),
                       via);
            }
            if (!n.Has("MeshCollider"))
                Report(n.at, "a painting workpiece needs a MeshCollider (paint rays read texture coordinates)", via);
        }
    }

    // A tagged object that is not a workpiece still needs what the paint station touches.
    void Tagged(Node& n) {
        if (n.tag != "Player" || n.Has("Wood")) return;
        if (!n.Has("MeshRenderer"))
            Report(n.tagAt, "an object tagged \"Player\" needs a MeshRenderer on the tagged object", Via(n));
    }

    // A chip template: a rigid body that removes itself.
    void Chip(Forest& forest, const std::string& path, const Where& at) {
        Node& root = *forest.Build(path).front();
        if (!root.Has("Rigidbody")) Report(at, "the chip template " + path + " needs a Rigidbody on its root");
        const Part* life = root.Get("Lifetime");
        const json* seconds = life ? life->Field("seconds") : nullptr;
        if (!life || !seconds || !seconds->is_number() || seconds->get<double>() <= 0) {
            Report(at, "the chip template " + path +
                           " needs a Lifetime with seconds > 0 on its root (stations never remove chips)");
        }
    }

    // The result points at the string inside the cached JSON, so it needs no copy but lasts only
    // as long as that document. Null means the value is not {"template": path}.
    static const std::string* TemplatePath(const json& v) {
        if (!v.is_object()) return nullptr;
        auto it = v.find("template");
        return it != v.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    }

private:
    std::vector<LevelCheck::Finding>& out_;
};

// A refusal as one finding: the loader's message starts with the file and pointer the finding holds.
LevelCheck::Finding Refused(const Engine::AssetError& e) {
    const std::string prefix = e.file() + ": " + (e.pointer().empty() ? "/" : e.pointer()) + ": ";
    std::string problem = e.what();
    if (problem.rfind(prefix, 0) == 0) problem.erase(0, prefix.size());
    return {e.file(), e.pointer(), "refused by the loader: " + problem, ""};
}

// `loaded` stays false for an entry without a path or one the loader refused, and the pair check
// at the end passes over such levels.
struct LevelFacts {
    std::string file;
    bool loaded = false;
    size_t bases = 0;
    std::vector<Node*> markers;
    bool needsSawDust = false;
};

} // namespace

std::string LevelCheck::Finding::Text() const {
    // An empty pointer prints as "/", so the place is never blank between the colons.
    std::string t = file + ": " + (pointer.empty() ? "/" : pointer) + ": " + problem;
    if (!via.empty()) t += " (used by " + via + ")";
    return t;
}

std::vector<LevelCheck::Finding> LevelCheck::Run(const std::string& mainScene) {
    std::vector<Finding> out;
    Checker check(out);
    Forest forest;
    levelsChecked_ = 0;
    // The game's own reading first, of the scene and every template it uses (the levels among them):
    // what it refuses is reported as it words it, and the walk below reads only files it accepted,
    // so a template that includes itself never reaches it.
    try {
        loader_.Validate(mainScene);
    } catch (const Engine::AssetError& e) {
        out.push_back(Refused(e));
        return out;
    } catch (const std::exception& e) {
        out.push_back({mainScene, "", std::string("refused by the loader: ") + e.what(), ""});
        return out;
    }
    std::vector<Node*> sceneRoots = forest.Build(mainScene);
    const Part* manager = nullptr;
    for (Node* r : sceneRoots) {
        r->Walk([&](Node& n) {
            if (!manager && n.Has("GameManager")) {
                manager = n.Get("GameManager");
            }
        });
    }
    if (!manager) {
        out.push_back({mainScene, "/objects", "no object carries a GameManager", ""});
        return out;
    }
    const json* levelList = manager->Field("levels");
    if (!levelList || !levelList->is_array() || levelList->empty()) {
        check.Report({mainScene, manager->pointer + "/fields/levels"}, "GameManager.levels lists no level template");
        return out;
    }
    std::vector<LevelFacts> facts(levelList->size());
    for (size_t li = 0; li < levelList->size(); ++li) {
        const Where entry{mainScene, manager->pointer + "/fields/levels/" + std::to_string(li)};
        const std::string* path = Checker::TemplatePath((*levelList)[li]);
        if (!path) {
            check.Report(entry, "expected {\"template\": path} of a level template");
            continue;
        }
        LevelFacts& level = facts[li];
        level.file = *path;
        ++levelsChecked_;
        level.loaded = true;
        Node& root = *forest.Build(*path).front();
        if (!root.Has("Level")) check.Report(root.at, "a level template's root carries a Level component");

        std::vector<Node*> pieces, markers;
        std::vector<Node*> conveyors, tables;
        int32_t knives = 0;
        root.Walk([&](Node& n) {
            if (n.Has("Wood")) pieces.push_back(&n);
            if (n.tag == "OldBase") markers.push_back(&n);
            if (n.Has("WoodManager")) conveyors.push_back(&n);
            if (n.Has("EndGame")) tables.push_back(&n);
            check.Tagged(n);
            for (const char* type : Stations()) {
                const Part* station = n.Get(type);
                if (!station) continue;
                if (std::string(type) == "Knife") ++knives;
                if (std::string(type) == "Saw" || std::string(type) == "Carver") level.needsSawDust = true;
                const Part* trigger = n.Collider();
                const json* isTrigger = trigger ? trigger->Field("isTrigger") : nullptr;
                if (!isTrigger || !isTrigger->is_boolean() || !isTrigger->get<bool>()) {
                    check.Report(
                        n.at, std::string("a ") + type + " station needs a collider with isTrigger on its own object",
                        Checker::Via(n));
                }
            }
            for (const Part& part : n.parts) {
                for (const std::string& field : RequiredFields(part.type)) {
                    if (!part.Field(field.c_str())) {
                        check.Report({n.at.file, part.pointer + "/fields/" + field},
                                     part.type + "." + field + " is not set", Checker::Via(n));
                    }
                }
            }
        });
        for (Node* p : pieces)
            check.Workpiece(*p, true);

        // What the stations make from a piece must itself be a workpiece.
        root.Walk([&](Node& n) {
            const Where via = Checker::Via(n);
            if (const Part* carver = n.Get("Carver")) {
                if (const json* figure = carver->Field("figure"); figure && Checker::TemplatePath(*figure)) {
                    std::vector<Node*> woods;
                    forest.Build(*Checker::TemplatePath(*figure)).front()->Walk([&](Node& m) {
                        if (m.Has("Wood")) woods.push_back(&m);
                    });
                    if (woods.empty())
                        check.Report({n.at.file, carver->pointer + "/fields/figure"},
                                     "the carved figure holds no workpiece (Wood)", via);
                    for (Node* w : woods)
                        check.Workpiece(*w, false);
                }
            }
            if (const Part* shaper = n.Get("ShapeShifter")) {
                if (const json* timber = shaper->Field("timber"); timber && Checker::TemplatePath(*timber)) {
                    Node& form = *forest.Build(*Checker::TemplatePath(*timber)).front();
                    if (!form.Has("Wood"))
                        check.Report(form.at, "a shaped form carries a Wood on its root",
                                     {n.at.file, shaper->pointer + "/fields/timber"});
                    else
                        check.Workpiece(form, false);
                }
            }
            if (const Part* painter = n.Get("PainterTrigger")) {
                if (const json* chip = painter->Field("paintMaterial"); chip) {
                    const Where at{n.at.file, painter->pointer + "/fields/paintMaterial"};
                    if (const std::string* tpl = Checker::TemplatePath(*chip))
                        check.Chip(forest, *tpl, at);
                    else
                        check.Report(at, "expected {\"template\": path} of a paint chip", via);
                }
                bool nozzle = false;
                n.Walk([&](Node& m) { nozzle = nozzle || m.Has("Painter"); });
                if (!nozzle) check.Report(n.at, "a paint station needs at least one Painter nozzle below it", via);
            }
        });

        // A piece without a Slice passes a knife whole (a peg may); a knife that can cut nothing is a fault.
        if (knives > 0 && std::none_of(pieces.begin(), pieces.end(), [](Node* p) { return p->Has("Slice"); })) {
            check.Report(root.at, "a level with a knife needs a Slice on at least one workpiece of its column");
        }
        if (conveyors.size() != 1)
            check.Report(root.at, "a level holds one WoodManager, found " + std::to_string(conveyors.size()));
        if (tables.size() != 1) {
            check.Report(root.at, "a level holds one EndGame, found " + std::to_string(tables.size()));
            continue;
        }
        Node& table = *tables.front();
        const Part& endGame = *table.Get("EndGame");
        const Part* volume = table.Collider();
        const json* isTrigger = volume ? volume->Field("isTrigger") : nullptr;
        if (!isTrigger || !isTrigger->is_boolean() || !isTrigger->get<bool>()) {
            check.Report(table.at, "the end volume needs a collider with isTrigger on the EndGame's object");
        }
        for (const char* field : {"endGame", "endGameObject", "table", "tablePlaceTransform", "cameraParent"}) {
            if (!endGame.Field(field))
                check.Report({table.at.file, endGame.pointer + "/fields/" + field},
                             std::string("EndGame.") + field + " is not set");
        }
        const json* bases = endGame.Field("baseList");
        const json* slots = endGame.Field("parentList");
        level.bases = bases && bases->is_array() ? bases->size() : 0;
        const std::string basesAt = endGame.pointer + "/fields/baseList";
        if (level.bases == 0) check.Report({table.at.file, basesAt}, "EndGame.baseList names no base");
        for (size_t b = 0; b < level.bases; ++b) {
            Node* base = Forest::Target(table, (*bases)[b]);
            const Where at{table.at.file, basesAt + "/" + std::to_string(b)};
            if (!base) {
                check.Report(at, "expected a reference to a base object");
                continue;
            }
            if (base->tag != "Base")
                check.Report(at, "the base \"" + base->name + "\" is tagged \"" + base->tag + "\", expected \"Base\"");
            if (!base->Collider() || !base->Has("MeshRenderer"))
                check.Report(at, "the base \"" + base->name + "\" needs a collider and a MeshRenderer");
        }
        std::set<Node*> holders;
        for (Node* p : pieces) {
            if (p->parent && !p->parent->Has("Level")) holders.insert(p->parent);
        }
        // Each knife can split every piece in two; nothing else adds pieces.
        const size_t reach = holders.size() << std::min(knives, 8);
        if (level.bases > reach) {
            check.Report({table.at.file, basesAt}, std::to_string(level.bases) + " bases, but at most " +
                                                       std::to_string(reach) + " pieces can reach the table (" +
                                                       std::to_string(holders.size()) + " holders, " +
                                                       std::to_string(knives) + " knives)");
        }
        const size_t slotCount = slots && slots->is_array() ? slots->size() : 0;
        if (slotCount < holders.size()) {
            check.Report({table.at.file, endGame.pointer + "/fields/parentList"},
                         std::to_string(slotCount) + " table slots for " + std::to_string(holders.size()) + " pieces");
        }
        for (Node* m : markers) {
            if (!m->parent) check.Report(m->at, "an \"OldBase\" marker needs a parent (carried pieces join it)");
        }
        level.markers = markers;
    }

    // Chips: every saw and carver throws GameManager.sawDust.
    const std::string dustAt = manager->pointer + "/fields/sawDust";
    const json* dust = manager->Field("sawDust");
    const bool dustNeeded = std::any_of(facts.begin(), facts.end(), [](const LevelFacts& f) { return f.needsSawDust; });
    if (dustNeeded && (!dust || !dust->is_array() || dust->empty())) {
        check.Report({mainScene, dustAt},
                     "a level has a saw or a carver, but GameManager.sawDust lists no chip template");
    }
    if (dust && dust->is_array()) {
        for (size_t i = 0; i < dust->size(); ++i) {
            const Where at{mainScene, dustAt + "/" + std::to_string(i)};
            if (const std::string* tpl = Checker::TemplatePath((*dust)[i]))
                check.Chip(forest, *tpl, at);
            else
                check.Report(at, "expected {\"template\": path} of a chip");
        }
    }

    // Pairs: the pieces placed at an even counter stand on the next level's markers. A first pass and
    // a repeat pass cover every pair the counter can make.
    const json* repeat = manager->Field("repeatLevel");
    const int64_t repeatLevel = repeat && repeat->is_number_integer() ? repeat->get<int64_t>() : 0;
    if (repeatLevel < 0 || repeatLevel >= static_cast<int64_t>(facts.size())) {
        check.Report({mainScene, manager->pointer + "/fields/repeatLevel"}, "repeatLevel is not an index into levels");
        return out;
    }
    std::set<std::pair<size_t, size_t>> pairs;
    const int32_t n = static_cast<int32_t>(facts.size());
    for (int32_t counter = 1; counter < 4 * n; counter += 2) {
        const size_t second = GameManager::TemplateIndex(counter, facts.size(), static_cast<int32_t>(repeatLevel));
        const size_t first = GameManager::TemplateIndex(counter - 1, facts.size(), static_cast<int32_t>(repeatLevel));
        if (!pairs.insert({first, second}).second) continue;
        const LevelFacts& a = facts[first];
        const LevelFacts& b = facts[second];
        if (!a.loaded || !b.loaded || b.markers.size() >= a.bases) continue;
        check.Report({b.file, "/objects"}, std::to_string(b.markers.size()) +
                                               " \"OldBase\" markers, but the level before it (" + a.file +
                                               ") places " + std::to_string(a.bases) + " pieces");
    }
    TableOverlap(loader_).Check(mainScene, out);
    return out;
}
