// Surface settings for a draw: a shader and colour, float, vector and texture
// properties by name or id. "_Color" and "_BaseColor" are one colour.
// Depends on Shader, Texture2D and Ref.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"

namespace Engine {

class Material : public Object {
public:
    explicit Material(const Shader& shader = Shader::Lit(), std::string name = "Material");

    const Shader& shader() const { return *shader_; }
    void SetShader(const Shader& shader) { shader_ = &shader; }

    void SetColor(int32_t id, const Color& c);
    void SetFloat(int32_t id, float v);
    void SetVector(int32_t id, const Vector4& v);
    void SetTexture(int32_t id, Ref<Texture2D> texture);
    // Unset properties read as the shader's default (white, zero, an empty texture).
    Color GetColor(int32_t id) const;
    float GetFloat(int32_t id) const;
    Vector4 GetVector(int32_t id) const;
    Ref<Texture2D> GetTexture(int32_t id) const;
    // Declared by the shader or set on this material.
    bool HasProperty(int32_t id) const;

    void SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetVector(std::string_view name, const Vector4& v) { SetVector(Shader::PropertyToID(name), v); }
    void SetTexture(std::string_view name, Ref<Texture2D> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    Ref<Texture2D> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }

    // The main colour and texture.
    Color color() const;
    void SetColor(const Color& c);
    Ref<Texture2D> mainTexture() const;
    void SetMainTexture(Ref<Texture2D> t);

    // A separate copy with the same shader and properties, named "<name> (Instance)".
    std::unique_ptr<Material> CreateInstance() const;
    void CopyPropertiesFrom(const Material& other);
    // Alpha below 1 or a blending shader: drawn after opaque things, blended.
    bool IsTransparent() const;

private:
    struct Value {
        int32_t id;
        ShaderPropertyType type;
        Vector4 value;
        Ref<Texture2D> texture;
    };
    const Value* Find(int32_t id) const;
    Value& Slot(int32_t id, ShaderPropertyType type);
    Vector4 Default(int32_t id) const;

    const Shader* shader_;
    std::vector<Value> values_;
};

} // namespace Engine
