#include "platform/assets/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/JsonFile.h"
#include "platform/assets/JsonPrefetch.h"
#include "platform/core/JsonPointer.h"
#include "platform/reflect/ComponentRegistry.h"
#include "platform/reflect/DeferredTemplateAttribute.h"
#include "platform/reflect/Fields.h"

namespace Engine {

using nlohmann::json;

namespace {

std::string Join(const std::string& pointer, const std::string& key) { return pointer + "/" + JsonPointer::Token(key); }
std::string Join(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// The fields of a component or record, and which of them carry DeferredTemplateAttribute.
class LoaderFields final : public Fields {
public:
    std::vector<FieldSlot> slots;
    std::vector<bool> deferred;

    void Field(const char* name, void* value, const FieldType& type) override {
        slots.push_back({name, value, &type});
        deferred.push_back(marked_);
        marked_ = false;
    }
    bool WantsAttributes() const override { return true; }
    void OnAttributes(const char*, std::span<const PropertyAttribute* const> attributes) override {
        for (const PropertyAttribute* a : attributes)
            marked_ = marked_ || dynamic_cast<const DeferredTemplateAttribute*>(a) != nullptr;
    }

private:
    bool marked_ = false;
};

std::string Describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array of " + std::to_string(v.size());
    case json::value_t::object:
        return "an object";
    case json::value_t::number_float:
        return "a number";
    default:
        return "an integer";
    }
}

} // namespace

// Reads one file; every error names that file and the JSON pointer of the fault.
class SceneLoader::FileReader {
public:
    FileReader(SceneLoader& loader, std::string path) : loader_(loader), path_(std::move(path)) {}

    [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
        throw AssetError(path_, pointer, problem);
    }

    // The arguments are evaluated even when ok is true, so got must be a valid value in either
    // case. Callers with a possibly missing key pass a null json for it, and the message then says
    // "got null".
    void Expect(bool ok, const std::string& pointer, const std::string& expected, const json& got) const {
        if (!ok) Fail(pointer, "expected " + expected + ", got " + Describe(got));
    }

    json Parse() const { return JsonFile::Read(path_); }

    // Builds every object of the file into `scene`, which is not loaded; returns the roots.
    std::vector<SceneObject*> Build(Scene& scene) {
        Open();
        return Finish(scene);
    }

    // Builds only the object of a template's root, with no fields read yet, from the file's first object
    // alone (the rest is not even parsed); Finish builds the rest into the same scene. Nothing when that object
    // cannot be read or has a parent. `whole`, the file parsed ahead when it was, gives the same object.
    SceneObject* BuildRootFromFirstObject(Scene& scene, std::optional<json> whole) {
        std::optional<json> first;
        if (whole) {
            const auto objects = whole->is_object() ? whole->find("objects") : whole->end();
            if (objects != whole->end() && objects->is_array() && !objects->empty()) first = (*objects)[0];
            whole_ = std::move(whole);
        } else {
            first = JsonFile::ReadFirstObject(path_);
        }
        if (!first || !first->is_object() || (first->contains("parent") && !(*first)["parent"].is_null()))
            return nullptr;
        first_ = std::move(*first);
        BuildEntry(first_, 0, scene);
        built_ = 0;
        return entries_.back().object;
    }

    // BuildRootFromFirstObject after reading the whole file, for a root anywhere in it. Nothing when the file has
    // not exactly one object without a parent (Build names the fault).
    SceneObject* BuildRoot(Scene& scene) {
        Open();
        const json& objects = doc_["objects"];
        std::optional<size_t> root;
        for (size_t i = 0; i < objects.size(); ++i) {
            const json& o = objects[i];
            if (o.is_object() && o.contains("parent") && !o["parent"].is_null()) continue;
            if (root) return nullptr;
            root = i;
        }
        if (!root) return nullptr;
        BuildEntry(objects[*root], *root, scene);
        built_ = root;
        return entries_.back().object;
    }

    // The objects Open or BuildRoot left, their parents and every field; returns the roots.
    std::vector<SceneObject*> Finish(Scene& scene) {
        if (!opened_) Open();
        const json& objects = doc_["objects"];
        // Pass 1: the objects and their components.
        for (size_t i = 0; i < objects.size(); ++i) {
            if (i != built_) BuildEntry(objects[i], i, scene);
        }
        // Pass 2: parents, keeping local poses and file order among siblings.
        for (auto& e : entries_) {
            if (!e.node->contains("parent")) continue;
            const json& p = (*e.node)["parent"];
            std::string ptr = Join(e.pointer, "parent");
            if (p.is_null()) continue;
            Expect(p.is_number_integer(), ptr, "the integer id of another object", p);
            auto it = ids_.find(p.get<int64_t>());
            if (it == ids_.end()) Fail(ptr, "no object has id " + std::to_string(p.get<int64_t>()));
            if (it->second->transform().IsChildOf(e.object->transform()))
                Fail(ptr, "parent chain loops back to this object");
            e.object->transform().SetParent(&it->second->transform(), false);
        }
        // Pass 3: component fields, now that every reference target exists.
        for (auto& f : pendingFields_)
            ReadComponentFields(*f.component, *f.node, f.pointer);

        std::vector<SceneObject*> roots;
        for (auto& e : entries_) {
            if (!e.object->transform().parent()) roots.push_back(e.object);
        }
        return roots;
    }

private:
    struct Entry {
        SceneObject* object;
        const nlohmann::json* node;
        std::string pointer;
    };
    // The fields of one component, noted in pass 1 and read in pass 3. The pointer text is kept so
    // that a late error still names the right place.
    struct PendingFields {
        Component* component;
        const nlohmann::json* node;
        std::string pointer;
    };

    void Open() {
        opened_ = true;
        doc_ = whole_ ? std::move(*whole_) : Parse();
        whole_.reset();
        Expect(doc_.is_object(), "", "an object with \"objects\"", doc_);
        for (auto& [key, _] : doc_.items()) {
            if (key != "objects" && key != "comment") Fail(Join("", key), "unknown key; a scene file has \"objects\"");
        }
        Expect(doc_.contains("objects") && doc_["objects"].is_array(), "/objects", "an array of objects",
               doc_.contains("objects") ? doc_["objects"] : json());
    }

    void BuildEntry(const json& o, size_t i, Scene& scene) {
        std::string ptr = Join("/objects", i);
        Expect(o.is_object(), ptr, "an object", o);
        Expect(o.contains("id") && o["id"].is_number_integer(), Join(ptr, "id"), "an integer id",
               o.value("id", json()));
        int64_t id = o["id"].get<int64_t>();
        if (ids_.count(id)) Fail(Join(ptr, "id"), "duplicate id " + std::to_string(id));
        SceneObject* obj = o.contains("template") ? BuildTemplateInstance(o, ptr, scene) : BuildObject(o, ptr, scene);
        ids_[id] = obj;
        entries_.push_back({obj, &o, ptr});
    }

    static void CheckKeys(const FileReader& r, const json& o, const std::string& ptr,
                          std::initializer_list<const char*> allowed) {
        for (auto& [key, _] : o.items()) {
            // An init-capture: clang 14, which builds the fuzz targets, cannot capture a structured binding.
            if (std::none_of(allowed.begin(), allowed.end(), [&k = key](const char* a) { return k == a; })) {
                std::string list;
                for (const char* a : allowed)
                    list += std::string(list.empty() ? "" : ", ") + a;
                r.Fail(Join(ptr, key), "unknown key; expected one of: " + list);
            }
        }
    }

    // Sets only what the node contains. An instance that gives just a position therefore keeps the
    // name, layer, rotation and scale it got from the clone, and a plain object keeps those it was
    // created with.
    void ApplyCommon(SceneObject& obj, const json& o, const std::string& ptr) {
        if (o.contains("name")) {
            Expect(o["name"].is_string(), Join(ptr, "name"), "a string", o["name"]);
            obj.SetName(o["name"].get<std::string>());
        }
        if (o.contains("tag")) {
            Expect(o["tag"].is_string(), Join(ptr, "tag"), "a string", o["tag"]);
            obj.SetTag(o["tag"].get<std::string>());
        }
        if (o.contains("layer")) {
            const json& l = o["layer"];
            // The range is checked on the 64-bit value before it is narrowed below, so a large
            // number cannot wrap into 0..31. 31 passes, 32 and -1 fail.
            Expect(l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() <= 31, Join(ptr, "layer"),
                   "an integer layer 0..31", l);
            obj.SetLayer(l.get<int32_t>());
        }
        if (o.contains("active")) {
            Expect(o["active"].is_boolean(), Join(ptr, "active"), "a boolean", o["active"]);
            obj.SetActive(o["active"].get<bool>());
        }
        if (o.contains("transform")) {
            const json& t = o["transform"];
            std::string tp = Join(ptr, "transform");
            Expect(t.is_object(), tp, "an object with position, rotation and scale", t);
            CheckKeys(*this, t, tp, {"position", "rotation", "scale"});
            Transform& tr = obj.transform();
            if (t.contains("position")) tr.SetLocalPosition(ReadVec<3>(t["position"], Join(tp, "position")));
            if (t.contains("rotation")) tr.SetLocalRotation(ReadRotation(t["rotation"], Join(tp, "rotation")));
            if (t.contains("scale")) tr.SetLocalScale(ReadVec<3>(t["scale"], Join(tp, "scale")));
        }
    }

    SceneObject* BuildObject(const json& o, const std::string& ptr, Scene& scene) {
        CheckKeys(*this, o, ptr,
                  {"id", "name", "tag", "layer", "active", "transform", "parent", "components", "comment"});
        SceneObject& obj = loader_.world_.CreateObject("Object", &scene);
        ApplyCommon(obj, o, ptr);
        if (!o.contains("components")) return &obj;
        const json& comps = o["components"];
        std::string cp = Join(ptr, "components");
        Expect(comps.is_array(), cp, "an array of components", comps);
        for (size_t i = 0; i < comps.size(); ++i) {
            const json& c = comps[i];
            std::string p = Join(cp, i);
            Expect(c.is_object(), p, "an object with \"type\"", c);
            CheckKeys(*this, c, p, {"type", "enabled", "fields", "comment"});
            Expect(c.contains("type") && c["type"].is_string(), Join(p, "type"), "the name of a component type",
                   c.value("type", json()));
            std::string type = c["type"].get<std::string>();
            const ComponentInfo* info = ComponentRegistry::Find(type);
            if (!info) Fail(Join(p, "type"), "unknown component type \"" + type + "\"");
            Component& comp = obj.AddComponent(*info);
            if (c.contains("enabled")) {
                Expect(c["enabled"].is_boolean(), Join(p, "enabled"), "a boolean", c["enabled"]);
                comp.SetEnabled(c["enabled"].get<bool>());
            }
            if (c.contains("fields")) pendingFields_.push_back({&comp, &c["fields"], Join(p, "fields")});
        }
        return &obj;
    }

    SceneObject* BuildTemplateInstance(const json& o, const std::string& ptr, Scene& scene) {
        CheckKeys(*this, o, ptr,
                  {"id", "template", "name", "tag", "layer", "active", "transform", "parent", "comment"});
        Expect(o["template"].is_string(), Join(ptr, "template"), "the path of a template file", o["template"]);
        SceneObject& tmpl = TemplateAt(o["template"].get<std::string>(), Join(ptr, "template"));
        SceneObject& obj = loader_.world_.CloneInto(tmpl, scene, nullptr);
        ApplyCommon(obj, o, ptr);
        return &obj;
    }

    SceneObject& TemplateAt(const std::string& path, const std::string& ptr, bool deferred = false) {
        try {
            return deferred ? loader_.DeferredTemplate(path) : loader_.Template(path);
        } catch (const AssetError& e) {
            if (e.file() == path && e.pointer().empty()) Fail(ptr, std::string("template refused: ") + e.what());
            throw; // a fault inside the template names its own file
        }
    }

    template <int N> glm::vec<N, float> ReadVec(const json& v, const std::string& ptr) const {
        static const std::string expected = "an array of " + std::to_string(N) + " numbers";
        Expect(v.is_array() && v.size() == N, ptr, expected, v);
        glm::vec<N, float> out;
        for (int i = 0; i < N; ++i) {
            out[i] = ReadFloat(v[static_cast<size_t>(i)], Join(ptr, static_cast<size_t>(i)));
        }
        return out;
    }

    Quaternion ReadRotation(const json& v, const std::string& ptr) const {
        if (v.is_object()) {
            CheckKeys(*this, v, ptr, {"quaternion"});
            Expect(v.contains("quaternion"), ptr, "{\"quaternion\": [x, y, z, w]}", v);
            glm::vec4 q = ReadVec<4>(v["quaternion"], Join(ptr, "quaternion"));
            if (glm::length(q) < 1e-6f) Fail(Join(ptr, "quaternion"), "expected a non-zero quaternion");
            return glm::normalize(Quaternion(q.w, q.x, q.y, q.z));
        }
        Expect(v.is_array() && v.size() == 3, ptr,
               "Euler angles [x, y, z] in degrees or {\"quaternion\": [x, y, z, w]}", v);
        return Math::Euler(ReadVec<3>(v, ptr));
    }

    Color ReadColor(const json& v, const std::string& ptr) const {
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                      std::all_of(s.begin() + 1, s.end(),
                                  [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
            if (!ok) Fail(ptr, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
            auto byte = [&](size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
            return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
        }
        Expect(v.is_array() && (v.size() == 3 || v.size() == 4), ptr, "a colour [r, g, b], [r, g, b, a] or \"#rrggbb\"",
               v);
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            c[i] = ReadFloat(v[i], Join(ptr, i));
        }
        return {c[0], c[1], c[2], c[3]};
    }

    // Whole numbers are accepted too. A value such as 1e39 fits a double but not a float and is
    // refused.
    float ReadFloat(const json& v, const std::string& ptr) const {
        Expect(v.is_number(), ptr, "a number", v);
        std::optional<float> f = JsonFile::Float(v);
        if (!f) Fail(ptr, "expected a number within float range, got " + v.dump());
        return *f;
    }

    int64_t ReadInteger(const json& v, const std::string& ptr, int64_t lo, int64_t hi) const {
        Expect(v.is_number_integer(), ptr, "an integer", v);
        int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                                                                                   : v.get<int64_t>();
        if (n < lo || n > hi) Fail(ptr, "integer " + std::to_string(n) + " is out of range");
        return n;
    }

    Object* ResolveRef(const json& v, const std::string& ptr, const FieldType& type) {
        const std::string expected =
            std::string(type.name) + ": {\"ref\": id}, {\"template\": path}, {\"asset\": path} or null";
        Expect(v.is_object(), ptr, expected, v);
        SceneObject* holder = nullptr;
        std::string where;
        if (v.contains("ref")) {
            CheckKeys(*this, v, ptr, {"ref", "component"});
            Expect(v["ref"].is_number_integer(), Join(ptr, "ref"), "the integer id of an object in this file",
                   v["ref"]);
            auto it = ids_.find(v["ref"].get<int64_t>());
            if (it == ids_.end())
                Fail(Join(ptr, "ref"),
                     "dangling reference: no object has id " + std::to_string(v["ref"].get<int64_t>()));
            holder = it->second;
            where = "object " + std::to_string(v["ref"].get<int64_t>());
        } else if (v.contains("template")) {
            CheckKeys(*this, v, ptr, {"template", "component"});
            Expect(v["template"].is_string(), Join(ptr, "template"), "the path of a template file", v["template"]);
            holder = &TemplateAt(v["template"].get<std::string>(), Join(ptr, "template"), deferring_);
            where = "template " + v["template"].get<std::string>();
        } else if (v.contains("asset")) {
            CheckKeys(*this, v, ptr, {"asset"});
            Expect(v["asset"].is_string(), Join(ptr, "asset"), "the path of an asset", v["asset"]);
            std::string path = v["asset"].get<std::string>();
            for (auto& r : loader_.resolvers_) {
                if (Object* o = r(path, *type.refTarget); o && type.refAccepts(o)) return o;
            }
            Fail(Join(ptr, "asset"), "no " + std::string(type.name).substr(13) + " asset at \"" + path + "\"");
        } else {
            Fail(ptr, "expected " + expected);
        }
        // A reference to an object resolves to the object, its Transform, or one of its components.
        if (type.refAccepts(holder)) return holder;
        if (type.refAccepts(&holder->transform())) return &holder->transform();
        if (v.contains("component")) {
            Expect(v["component"].is_string(), Join(ptr, "component"), "a component type name", v["component"]);
            std::string wanted = v["component"].get<std::string>();
            for (auto& c : holder->components()) {
                const ComponentInfo* info = ComponentRegistry::Find(typeid(*c));
                if (info && info->name == wanted && type.refAccepts(c.get())) return c.get();
            }
            Fail(Join(ptr, "component"), where + " has no " + wanted + " that fits " + type.NameWithArticle());
        }
        for (auto& c : holder->components()) {
            if (type.refAccepts(c.get())) return c.get();
        }
        Fail(ptr, where + " has no component that fits " + type.NameWithArticle());
    }

    void ReadValue(const FieldType& type, void* value, const json& v, const std::string& ptr) {
        switch (type.kind) {
        case FieldKind::Bool:
            Expect(v.is_boolean(), ptr, "a boolean", v);
            *static_cast<bool*>(value) = v.get<bool>();
            return;
        case FieldKind::Int:
            *static_cast<int32_t*>(value) = static_cast<int32_t>(ReadInteger(v, ptr, INT32_MIN, INT32_MAX));
            return;
        case FieldKind::Int64:
            *static_cast<int64_t*>(value) = ReadInteger(v, ptr, INT64_MIN, INT64_MAX);
            return;
        case FieldKind::Byte:
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(ReadInteger(v, ptr, 0, UINT8_MAX));
            return;
        case FieldKind::Enum:
            type.enumSet(value, static_cast<int32_t>(ReadInteger(v, ptr, 0, INT32_MAX)));
            return;
        case FieldKind::Float:
            *static_cast<float*>(value) = ReadFloat(v, ptr);
            return;
        case FieldKind::Double:
            Expect(v.is_number(), ptr, "a number", v);
            *static_cast<double*>(value) = v.get<double>();
            return;
        case FieldKind::String:
            Expect(v.is_string(), ptr, "a string", v);
            *static_cast<std::string*>(value) = v.get<std::string>();
            return;
        case FieldKind::Vec2:
            *static_cast<glm::vec2*>(value) = ReadVec<2>(v, ptr);
            return;
        case FieldKind::Vec3:
            *static_cast<glm::vec3*>(value) = ReadVec<3>(v, ptr);
            return;
        case FieldKind::Vec4:
            *static_cast<glm::vec4*>(value) = ReadVec<4>(v, ptr);
            return;
        case FieldKind::Quat:
            *static_cast<Quaternion*>(value) = ReadRotation(v, ptr);
            return;
        case FieldKind::Color:
            *static_cast<Color*>(value) = ReadColor(v, ptr);
            return;
        case FieldKind::Vec2Int: {
            Expect(v.is_array() && v.size() == 2, ptr, "an array of 2 integers", v);
            glm::ivec2 out;
            for (size_t i = 0; i < 2; ++i)
                out[static_cast<int>(i)] = static_cast<int32_t>(ReadInteger(v[i], Join(ptr, i), INT32_MIN, INT32_MAX));
            *static_cast<glm::ivec2*>(value) = out;
            return;
        }
        case FieldKind::Ref:
            type.refSet(value, v.is_null() ? nullptr : ResolveRef(v, ptr, type));
            return;
        case FieldKind::List:
            Expect(v.is_array(), ptr, "an array", v);
            type.listResize(value, v.size());
            for (size_t i = 0; i < v.size(); ++i)
                ReadValue(*type.element, type.listAt(value, i), v[i], Join(ptr, i));
            return;
        case FieldKind::Optional: {
            if (v.is_null()) {
                type.optionalReset(value);
                return;
            }
            void* held = type.optionalGet(value);
            ReadValue(*type.element, held ? held : type.optionalEmplace(value), v, ptr);
            return;
        }
        case FieldKind::Record: {
            Expect(v.is_object(), ptr, "an object of fields", v);
            LoaderFields fields;
            type.reflect(value, fields);
            ReadFields(fields, v, ptr, "record");
            return;
        }
        }
    }

    void ReadFields(const LoaderFields& fields, const json& v, const std::string& ptr, const std::string& owner) {
        for (auto& [key, val] : v.items()) {
            auto it = std::find_if(fields.slots.begin(), fields.slots.end(),
                                   [&k = key](const FieldSlot& s) { return k == s.name; });
            if (it == fields.slots.end()) {
                std::string names;
                for (auto& s : fields.slots)
                    names += std::string(names.empty() ? "" : ", ") + s.name;
                Fail(Join(ptr, key), "unknown field \"" + key + "\" of " + owner +
                                         (names.empty() ? " (it has no fields)" : "; its fields are: " + names));
            }
            const bool outer = deferring_;
            deferring_ = fields.deferred[static_cast<size_t>(it - fields.slots.begin())];
            ReadValue(*it->type, it->value, val, Join(ptr, key));
            deferring_ = outer;
        }
    }

    void ReadComponentFields(Component& c, const json& v, const std::string& ptr) {
        Expect(v.is_object(), ptr, "an object of fields", v);
        LoaderFields fields;
        c.Reflect(fields);
        const ComponentInfo* info = ComponentRegistry::Find(typeid(c));
        ReadFields(fields, v, ptr, info ? info->name : "component");
    }

    SceneLoader& loader_;
    std::string path_;
    json doc_;
    bool opened_ = false;
    json first_;                  // the root's object, when BuildRootFromFirstObject read it alone
    std::optional<json> whole_;   // the file parsed ahead, for Open
    std::optional<size_t> built_; // the entry BuildRoot or BuildRootFromFirstObject made
    bool deferring_ = false;      // reading a field marked with DeferredTemplateAttribute
    // Filled in pass 1, then used for parents in pass 2 and for references in pass 3.
    std::unordered_map<int64_t, SceneObject*> ids_;
    std::vector<Entry> entries_;
    std::vector<PendingFields> pendingFields_;
};

// Templates live in an unloaded scene of their own, apart from the scenes that receive their
// clones.
SceneLoader::SceneLoader(World& world) : world_(world), templateScene_(&world.CreateUnloadedScene("Templates")) {}

SceneLoader::~SceneLoader() {
    if (hooked_) world_.SetBeforeCopy(nullptr);
}

// The callback holds this loader by pointer, so the loader must live for as long as the World may
// load scenes through it.
void SceneLoader::Attach() {
    world_.SetSceneSource([this](World&, const std::string& path, Scene& staging) { LoadInto(path, staging); });
}

void SceneLoader::AddAssetResolver(AssetResolver resolver) { resolvers_.push_back(std::move(resolver)); }

void SceneLoader::LoadInto(const std::string& path, Scene& staging) {
    FileReader reader(*this, path);
    reader.Build(staging); // on a throw the World clears the staging scene
}

void SceneLoader::Validate(const std::string& path) {
    Scene& staging = world_.CreateUnloadedScene("Validation");
    try {
        LoadInto(path, staging);
        FinishAll();
    } catch (...) {
        world_.RemoveScene(staging);
        throw;
    }
    world_.RemoveScene(staging);
}

SceneObject& SceneLoader::Template(const std::string& path) {
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
        std::string chain;
        for (auto& p : loading_)
            chain += p + " -> ";
        throw AssetError(loading_.back(), "", "cyclic template: " + chain + path);
    }
    if (auto it = templates_.find(path); it != templates_.end() && it->second) {
        if (unfinished_.count(path)) Finish(path);
        return *it->second;
    }
    loading_.push_back(path);
    Scene& staging = world_.CreateUnloadedScene("TemplateStaging");
    std::vector<SceneObject*> roots;
    try {
        FileReader reader(*this, path);
        roots = reader.Build(staging);
        if (roots.size() != 1) {
            throw AssetError(path, "/objects",
                             "a template has exactly one root object, this file has " + std::to_string(roots.size()));
        }
    } catch (...) {
        loading_.pop_back();
        world_.RemoveScene(staging);
        throw;
    }
    loading_.pop_back();
    world_.MoveToScene(*roots[0], *templateScene_);
    world_.RemoveScene(staging);
    templates_[path] = Ref<SceneObject>(roots[0]);
    return *roots[0];
}

SceneObject& SceneLoader::DeferredTemplate(const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end() && it->second) return *it->second;
    // A template that names itself while it is built: Template names the cycle.
    if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) return Template(path);
    Scene& staging = world_.CreateUnloadedScene("TemplateStaging");
    auto reader = std::make_unique<FileReader>(*this, path);
    SceneObject* root = nullptr;
    try {
        // The prefetch's copy if it has one; the rest of the file is read when the template is finished.
        std::optional<json> whole;
        try {
            whole = JsonPrefetch::Forgo(AssetPaths::Resolve(path));
        } catch (const std::invalid_argument&) {
            // BuildRoot names the fault
        }
        root = reader->BuildRootFromFirstObject(staging, std::move(whole));
        if (!root) root = reader->BuildRoot(staging);
    } catch (...) {
        world_.RemoveScene(staging);
        throw;
    }
    if (!root) {
        // Not one root: the whole build names the fault.
        world_.RemoveScene(staging);
        return Template(path);
    }
    if (!hooked_) {
        hooked_ = true;
        world_.SetBeforeCopy([this](const SceneObject& original) {
            for (auto& [p, u] : unfinished_) {
                if (u.root != &original) continue;
                const std::string found = p; // Finish erases the entry that holds `p`
                Finish(found);
                return;
            }
        });
    }
    unfinished_[path] = {std::move(reader), &staging, root};
    templates_[path] = Ref<SceneObject>(root);
    return *root;
}

void SceneLoader::Finish(const std::string& path) {
    auto node = unfinished_.extract(path);
    if (node.empty()) return;
    Unfinished& u = node.mapped();
    loading_.push_back(path);
    std::vector<SceneObject*> roots;
    try {
        roots = u.reader->Finish(*u.staging);
        if (roots.size() != 1) {
            throw AssetError(path, "/objects",
                             "a template has exactly one root object, this file has " + std::to_string(roots.size()));
        }
    } catch (...) {
        loading_.pop_back();
        templates_.erase(path);
        world_.RemoveScene(*u.staging);
        throw;
    }
    loading_.pop_back();
    world_.MoveToScene(*roots[0], *templateScene_);
    world_.RemoveScene(*u.staging);
}

void SceneLoader::FinishAll() {
    // Finishing one may defer others.
    while (!unfinished_.empty())
        Finish(unfinished_.begin()->first);
}

} // namespace Engine
