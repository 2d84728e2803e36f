// The shaders materials can name ("Lit", "Unlit", "Sprite", "Particle"), the
// properties each declares with defaults, and property ids by name.
// The GL programs behind them belong to GlBackend. Depends on the engine math.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace Engine {

enum class ShaderKind : int32_t { Lit, Unlit, Sprite, Particle };
enum class ShaderPropertyType : int32_t { Color, Float, Vector, Texture };

class Shader {
public:
    struct Property {
        int32_t id;
        std::string name;
        ShaderPropertyType type;
        Vector4 defaultValue; // colours and vectors as xyzw, floats in x
    };

    // Null for an unknown name.
    static const Shader* Find(std::string_view name);
    static const Shader& Lit();
    static const Shader& Unlit();
    static const Shader& Sprite();
    static const Shader& Particle();
    // The same id for the same name for the whole run.
    static int32_t PropertyToID(std::string_view name);

    const std::string& name() const { return name_; }
    ShaderKind kind() const { return kind_; }
    bool transparent() const { return kind_ == ShaderKind::Sprite || kind_ == ShaderKind::Particle; }
    const std::vector<Property>& properties() const { return properties_; }
    const Property* FindProperty(int32_t id) const;

private:
    Shader(std::string name, ShaderKind kind, std::vector<Property> properties);
    std::string name_;
    ShaderKind kind_;
    std::vector<Property> properties_;
};

} // namespace Engine
