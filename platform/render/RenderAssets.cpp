#include "platform/render/RenderAssets.h"

#include <algorithm>
#include <optional>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "platform/assets/AssetError.h"
#include "platform/assets/AssetPaths.h"
#include "platform/assets/JsonFile.h"
#include "platform/core/World.h"
#include "platform/render/MeshPrimitives.h"

namespace Engine {
namespace {

using json = nlohmann::json;

std::string Kind(const json& v) {
    if (v.is_string()) return "a string";
    if (v.is_number()) return "a number";
    if (v.is_boolean()) return "a boolean";
    if (v.is_array()) return "an array";
    if (v.is_object()) return "an object";
    return "null";
}

// With a start position of 0, rfind can match at the very beginning alone, so it does not search
// the rest of the string.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::optional<Color> ParseColor(const json& v) {
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            std::optional<float> f = JsonFile::Float(v[i]);
            if (!f) return std::nullopt;
            c[i] = *f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
        if (s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return std::nullopt;
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i)
            c[i] = static_cast<float>(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
        return Color{c[0], c[1], c[2], c[3]};
    }
    return std::nullopt;
}

// A local static is built on the first call, so a generator can be registered from another file's
// static initialiser whatever the order. Nothing locks the map itself.
std::map<std::string, RenderAssets::TextureGenerator>& Generators() {
    static std::map<std::string, RenderAssets::TextureGenerator> generators;
    return generators;
}

std::map<std::string, RenderAssets::MeshGenerator>& MeshGenerators() {
    static std::map<std::string, RenderAssets::MeshGenerator> generators;
    return generators;
}

template <class Table> std::string NamesIn(const Table& table) {
    std::string names;
    for (const auto& [path, generator] : table)
        names += (names.empty() ? "" : ", ") + path;
    return names.empty() ? "none" : names;
}

} // namespace

// Erasing from the other table keeps a path in at most one of them. A world that has already
// loaded the path keeps its cached asset; the new generator is used by later first loads.
void RenderAssets::RegisterTextureGenerator(const std::string& path, TextureGenerator generator) {
    MeshGenerators().erase(path);
    Generators()[path] = std::move(generator);
}

void RenderAssets::RegisterMeshGenerator(const std::string& path, MeshGenerator generator) {
    Generators().erase(path);
    MeshGenerators()[path] = std::move(generator);
}

// world_ is null when Of has already withdrawn this component, or when it was never provided to a
// world.
RenderAssets::~RenderAssets() {
    if (world_) world_->Withdraw(*this);
}

RenderAssets& RenderAssets::Of(World& world) {
    if (RenderAssets* existing = world.Get<RenderAssets>()) {
        if (!existing->IsDestroyed()) return *existing;
        world.Withdraw(*existing); // its holder was destroyed; freed at the end of the frame
        // Without this the old component's destructor would withdraw itself a second time, after a
        // replacement has been provided.
        existing->world_ = nullptr;
    }
    SceneObject& holder = world.CreateObject("RenderAssets", &world.KeptScene());
    holder.SetActive(false);
    RenderAssets& assets = holder.AddComponent<RenderAssets>();
    world.Provide(assets);
    assets.world_ = &world;
    return assets;
}

RenderAssets& RenderAssets::Install(World& world, SceneLoader& loader) {
    RenderAssets& assets = Of(world);
    // The resolver captures a Ref and tests it on each call, answering null when it is empty. Each
    // Install adds another resolver to the loader it is given.
    Ref<RenderAssets> ref(&assets);
    loader.AddAssetResolver([ref](const std::string& path, const std::type_info& type) -> Object* {
        return ref ? ref->Resolve(path, type) : nullptr;
    });
    return assets;
}

Object* RenderAssets::Resolve(const std::string& path, const std::type_info& type) {
    const std::type_index t(type);
    const bool any = t == std::type_index(typeid(Object));
    const bool mesh = StartsWith(path, "primitives/") || MeshGenerators().contains(path);
    if ((any || t == std::type_index(typeid(Mesh))) && mesh) return LoadMesh(path).Get();
    if ((any || t == std::type_index(typeid(Texture2D))) &&
        (StartsWith(path, "textures/") || StartsWith(path, "generated/") || Generators().contains(path))) {
        return LoadTexture(path).Get();
    }
    if ((any || t == std::type_index(typeid(Material))) && StartsWith(path, "materials/"))
        return LoadMaterial(path).Get();
    // A mesh field naming a generated path that nothing registered: say which meshes there are.
    if (t == std::type_index(typeid(Mesh)) && StartsWith(path, "generated/")) return LoadMesh(path).Get();
    return nullptr;
}

Ref<Texture2D> RenderAssets::LoadTexture(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return Ref<Texture2D>(it->second.get());
    std::unique_ptr<Texture2D> tex;
    // Generators come before files, so a registered path that starts with "textures/" is made in
    // code and the disk is not read.
    if (auto generator = Generators().find(path); generator != Generators().end()) {
        tex = generator->second();
        if (!tex) throw AssetError(path, "", "its generator made no texture");
    } else if (StartsWith(path, "generated/")) {
        throw AssetError(path, "", "no generated texture of that name (registered: " + NamesIn(Generators()) + ")");
    } else {
        std::filesystem::path file;
        try {
            file = AssetPaths::Resolve(path);
        } catch (const std::exception& e) {
            throw AssetError(path, "", e.what());
        }
        try {
            tex = Texture2D::LoadPng(file);
        } catch (const std::exception&) {
            throw AssetError(path, "", "expected a readable PNG image");
        }
    }
    tex->SetName(path);
    tex->Apply();
    // The pointer is taken before the move leaves tex empty. The map owns the texture, and its
    // address stays the same as the map grows.
    Texture2D* raw = tex.get();
    textures_[path] = std::move(tex);
    return Ref<Texture2D>(raw);
}

Ref<Mesh> RenderAssets::LoadMesh(const std::string& path) {
    if (auto it = meshes_.find(path); it != meshes_.end()) return Ref<Mesh>(it->second.get());
    std::unique_ptr<Mesh> mesh;
    if (auto generator = MeshGenerators().find(path); generator != MeshGenerators().end()) {
        try {
            mesh = generator->second();
        } catch (const std::exception& e) {
            throw AssetError(path, "", std::string("its generator failed: ") + e.what());
        }
        if (!mesh) throw AssetError(path, "", "its generator made no mesh");
    } else if (StartsWith(path, "generated/")) {
        throw AssetError(path, "", "no generated mesh of that name (registered: " + NamesIn(MeshGenerators()) + ")");
    } else {
        const std::string name = StartsWith(path, "primitives/") ? path.substr(11) : path;
        mesh = MeshPrimitives::Create(name);
        if (!mesh)
            throw AssetError(path, "", "no primitive of that name (cube, sphere, cylinder, plane, quad, capsule)");
    }
    mesh->SetName(path);
    Mesh* raw = mesh.get();
    meshes_[path] = std::move(mesh);
    return Ref<Mesh>(raw);
}

Ref<Material> RenderAssets::LoadMaterial(const std::string& path) {
    if (auto it = materials_.find(path); it != materials_.end()) return Ref<Material>(it->second.get());
    json doc = JsonFile::Read(path);
    if (!doc.is_object()) throw AssetError(path, "", "expected an object, got " + Kind(doc));
    static const char* keys[] = {"comment", "name", "shader", "colors", "floats", "vectors", "textures"};
    for (auto& [key, value] : doc.items()) {
        if (std::find(std::begin(keys), std::end(keys), key) == std::end(keys)) {
            throw AssetError(path, "/" + key,
                             "unknown key (expected comment, name, shader, colors, floats, vectors or textures)");
        }
    }
    const Shader* shader = &Shader::Lit();
    if (doc.contains("shader")) {
        if (!doc["shader"].is_string())
            throw AssetError(path, "/shader", "expected a shader name, got " + Kind(doc["shader"]));
        shader = Shader::Find(doc["shader"].get<std::string>());
        if (!shader)
            throw AssetError(path, "/shader",
                             "unknown shader \"" + doc["shader"].get<std::string>() +
                                 "\" (Lit, Unlit, Sprite, Particle)");
    }
    std::string name = path;
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) throw AssetError(path, "/name", "expected a string, got " + Kind(doc["name"]));
        name = doc["name"].get<std::string>();
    }
    auto material = std::make_unique<Material>(*shader, name);
    auto section = [&](const char* key) -> const json* {
        if (!doc.contains(key)) return nullptr;
        if (!doc[key].is_object())
            throw AssetError(path, std::string("/") + key, "expected an object of properties, got " + Kind(doc[key]));
        return &doc[key];
    };
    if (const json* colors = section("colors")) {
        for (auto& [prop, v] : colors->items()) {
            auto c = ParseColor(v);
            if (!c)
                throw AssetError(path, "/colors/" + prop,
                                 "expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", got " + Kind(v));
            material->SetColor(prop, *c);
        }
    }
    if (const json* floats = section("floats")) {
        for (auto& [prop, v] : floats->items()) {
            std::optional<float> f = JsonFile::Float(v);
            if (!f) {
                const std::string got = v.is_number() ? v.dump() : Kind(v);
                throw AssetError(path, "/floats/" + prop, "expected a number within float range, got " + got);
            }
            material->SetFloat(prop, *f);
        }
    }
    if (const json* vectors = section("vectors")) {
        for (auto& [prop, v] : vectors->items()) {
            const bool ok =
                v.is_array() && v.size() >= 2 && v.size() <= 4 &&
                std::all_of(v.begin(), v.end(), [](const json& x) { return JsonFile::Float(x).has_value(); });
            if (!ok)
                throw AssetError(path, "/vectors/" + prop,
                                 "expected 2 to 4 numbers within float range, got " + Kind(v));
            Vector4 x(0);
            for (size_t i = 0; i < v.size(); ++i)
                x[static_cast<int>(i)] = *JsonFile::Float(v[i]);
            material->SetVector(prop, x);
        }
    }
    if (const json* textures = section("textures")) {
        for (auto& [prop, v] : textures->items()) {
            if (!v.is_string())
                throw AssetError(path, "/textures/" + prop, "expected the path of a texture, got " + Kind(v));
            try {
                material->SetTexture(prop, LoadTexture(v.get<std::string>()));
            } catch (const AssetError& e) {
                throw AssetError(path, "/textures/" + prop, std::string("the texture is refused: ") + e.what());
            }
        }
    }
    Material* raw = material.get();
    materials_[path] = std::move(material);
    return Ref<Material>(raw);
}

} // namespace Engine
