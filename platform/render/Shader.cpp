#include "platform/render/Shader.h"

#include <mutex>
#include <unordered_map>

namespace Engine {
namespace {
struct Ids {
    std::mutex lock; // materials may be made on the slicer's worker thread
    std::unordered_map<std::string, int32_t> byName;
};
// Built on first use, so an id asked for during static initialisation still finds the table ready.
Ids& PropertyIds() {
    static Ids ids;
    return ids;
}
Shader::Property P(const char* name, ShaderPropertyType type, Vector4 value) {
    return {Shader::PropertyToID(name), name, type, value};
}
} // namespace

Shader::Shader(std::string name, ShaderKind kind, std::vector<Property> properties)
    : name_(std::move(name)), kind_(kind), properties_(std::move(properties)) {}

int32_t Shader::PropertyToID(std::string_view name) {
    Ids& ids = PropertyIds();
    std::lock_guard guard(ids.lock);
    // The size is read before the insert, so the first name gets 1, the second 2, and 0 is not
    // handed out. A known name keeps its entry, and since entries are not removed, ids stay
    // unique.
    auto [it, added] = ids.byName.try_emplace(std::string(name), static_cast<int32_t>(ids.byName.size()) + 1);
    return it->second;
}

const Shader& Shader::Lit() {
    using T = ShaderPropertyType;
    static const Shader s("Lit", ShaderKind::Lit,
                          {P("_Color", T::Color, Vector4(1)), P("_BaseColor", T::Color, Vector4(1)),
                           P("_MainTex", T::Texture, Vector4(1)), P("_MainTex_ST", T::Vector, {1, 1, 0, 0}),
                           P("_Metallic", T::Float, Vector4(0)), P("_Glossiness", T::Float, Vector4(0.5f)),
                           P("_EmissionColor", T::Color, {0, 0, 0, 1})});
    return s;
}

const Shader& Shader::Unlit() {
    using T = ShaderPropertyType;
    static const Shader s("Unlit", ShaderKind::Unlit,
                          {P("_Color", T::Color, Vector4(1)), P("_MainTex", T::Texture, Vector4(1)),
                           P("_MainTex_ST", T::Vector, {1, 1, 0, 0})});
    return s;
}

const Shader& Shader::Sprite() {
    using T = ShaderPropertyType;
    static const Shader s("Sprite", ShaderKind::Sprite,
                          {P("_Color", T::Color, Vector4(1)), P("_MainTex", T::Texture, Vector4(1))});
    return s;
}

const Shader& Shader::Particle() {
    using T = ShaderPropertyType;
    static const Shader s("Particle", ShaderKind::Particle,
                          {P("_Color", T::Color, Vector4(1)), P("_MainTex", T::Texture, Vector4(1))});
    return s;
}

const Shader* Shader::Find(std::string_view name) {
    // Listing the accessors builds whichever shaders do not exist yet, so the first lookup also
    // registers the property names of all four.
    for (const Shader* s : {&Lit(), &Unlit(), &Sprite(), &Particle()}) {
        if (s->name() == name) return s;
    }
    return nullptr;
}

const Shader::Property* Shader::FindProperty(int32_t id) const {
    for (auto& p : properties_) {
        if (p.id == id) return &p;
    }
    return nullptr;
}

} // namespace Engine
