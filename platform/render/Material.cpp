#include "platform/render/Material.h"

namespace Engine {
namespace {
const int32_t ColorId = Shader::PropertyToID("_Color");
const int32_t BaseColorId = Shader::PropertyToID("_BaseColor");
const int32_t MainTexId = Shader::PropertyToID("_MainTex");
Vector4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }
} // namespace

// The material keeps the shader's address, so the shader must outlive it and each instance made
// from it.
Material::Material(const Shader& shader, std::string name) : Object(std::move(name)), shader_(&shader) {}

const Material::Value* Material::Find(int32_t id) const {
    for (auto& v : values_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

// Setting an id again reuses its entry and changes its type, so an id occurs once in the list.
// Adding an entry can move the others, so use the returned reference before the next Slot call.
Material::Value& Material::Slot(int32_t id, ShaderPropertyType type) {
    for (auto& v : values_) {
        if (v.id == id) {
            v.type = type;
            return v;
        }
    }
    values_.push_back({id, type, Vector4(0), {}});
    return values_.back();
}

Vector4 Material::Default(int32_t id) const {
    const Shader::Property* p = shader_->FindProperty(id);
    return p ? p->defaultValue : Vector4(0);
}

void Material::SetColor(int32_t id, const Color& c) {
    Slot(id, ShaderPropertyType::Color).value = ToVec(c);
    // Both names of the main colour stay one value, whichever a file or script uses.
    if (id == ColorId) Slot(BaseColorId, ShaderPropertyType::Color).value = ToVec(c);
    if (id == BaseColorId) Slot(ColorId, ShaderPropertyType::Color).value = ToVec(c);
}
void Material::SetFloat(int32_t id, float v) { Slot(id, ShaderPropertyType::Float).value = Vector4(v, 0, 0, 0); }
void Material::SetVector(int32_t id, const Vector4& v) { Slot(id, ShaderPropertyType::Vector).value = v; }
void Material::SetTexture(int32_t id, Ref<Texture2D> texture) {
    Slot(id, ShaderPropertyType::Texture).texture = std::move(texture);
}

Color Material::GetColor(int32_t id) const {
    const Value* v = Find(id);
    const Vector4 x = v ? v->value : Default(id);
    return {x.x, x.y, x.z, x.w};
}
// A float sits in the x component, for set values and shader defaults alike.
float Material::GetFloat(int32_t id) const {
    const Value* v = Find(id);
    return v ? v->value.x : Default(id).x;
}
Vector4 Material::GetVector(int32_t id) const {
    const Value* v = Find(id);
    return v ? v->value : Default(id);
}
Ref<Texture2D> Material::GetTexture(int32_t id) const {
    const Value* v = Find(id);
    return v ? v->texture : Ref<Texture2D>();
}
bool Material::HasProperty(int32_t id) const { return Find(id) || shader_->FindProperty(id); }

Color Material::color() const { return GetColor(ColorId); }
void Material::SetColor(const Color& c) { SetColor(ColorId, c); }
Ref<Texture2D> Material::mainTexture() const { return GetTexture(MainTexId); }
void Material::SetMainTexture(Ref<Texture2D> t) { SetTexture(MainTexId, std::move(t)); }

std::unique_ptr<Material> Material::CreateInstance() const {
    auto m = std::make_unique<Material>(*shader_, name() + " (Instance)");
    // The instance gets its own list, so later edits stay separate, but both lists refer to the
    // same textures.
    m->values_ = values_;
    return m;
}

void Material::CopyPropertiesFrom(const Material& other) {
    shader_ = other.shader_;
    values_ = other.values_;
}

// The limit leaves room for rounding: an alpha of 0.9995 still counts as opaque, 0.99 does not.
bool Material::IsTransparent() const { return shader_->transparent() || color().a < 0.999f; }

} // namespace Engine
