// Type descriptors for reflected fields: what kind of value a field holds and
// the few type-erased operations that loading, cloning and saving need.
// Depends only on the standard library and glm; Object is only named here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/reflect/Color.h"
#include "platform/reflect/List.h"

namespace Engine {

class Object;
class Fields;

enum class FieldKind : int32_t {
    Bool,
    Int,
    Int64,
    Float,
    Double,
    String,
    Vec2,
    Vec3,
    Vec4,
    Quat,
    Color,
    Vec2Int,
    Enum,
    Ref,
    List,
    Record,
    Byte,    // uint8_t
    Optional // std::optional of `element`: a value or nothing (null in files)
};

// The kinds of fixed-size vectors of 32-bit components (files write them as arrays of numbers).
constexpr bool IsVectorKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Vec4:
    case FieldKind::Quat:
    case FieldKind::Color:
    case FieldKind::Vec2Int:
        return true;
    default:
        return false;
    }
}

struct FieldType {
    FieldKind kind;
    std::string_view name; // shown in loader errors, e.g. "float" or "reference to Wood"

    // Plain values (every kind but Enum, Ref, List, Record and Optional).
    void (*copy)(void* dst, const void* src) = nullptr;

    // Enum and Record: the C++ type, whose qualified name object-graph formats write as the class name.
    const std::type_info* valueType = nullptr;

    // Enum: stored as a 32-bit integer numbered from 0.
    int32_t (*enumGet)(const void* value) = nullptr;
    void (*enumSet)(void* value, int32_t v) = nullptr;

    // Ref: a weak handle to an Object of a given type.
    Object* (*refGet)(const void* ref) = nullptr;
    bool (*refSet)(void* ref, Object* target) = nullptr; // false when the target has the wrong type
    bool (*refAccepts)(const Object* target) = nullptr;
    const std::type_info* refTarget = nullptr;

    // List: a std::vector (an array in object-graph formats) or an Engine::List (a growable list there)
    // of another field type. Optional: a std::optional of another field type.
    const FieldType* element = nullptr;
    bool growable = false; // an Engine::List
    size_t (*listSize)(const void* list) = nullptr;
    void (*listResize)(void* list, size_t size) = nullptr;
    void* (*listAt)(void* list, size_t index) = nullptr;
    void* (*optionalGet)(void* optional) = nullptr;     // null when empty
    void* (*optionalEmplace)(void* optional) = nullptr; // makes a default value and returns it
    void (*optionalReset)(void* optional) = nullptr;

    // Record: a struct with its own Reflect(Fields&), of recordSize bytes.
    void (*reflect)(void* record, Fields& fields) = nullptr;
    size_t recordSize = 0;

    // The name after its indefinite article, for messages: "a number", "an integer".
    std::string NameWithArticle() const {
        const bool vowel = !name.empty() && std::string_view("aeiou").find(name.front()) != std::string_view::npos;
        return (vowel ? "an " : "a ") + std::string(name);
    }
};

template <class T, class = void>
struct FieldTraits; // specialised per supported type; Ref<T> is specialised in platform/core/Ref.h

template <class T> const FieldType& FieldTypeOf() { return FieldTraits<std::remove_cv_t<T>>::Type(); }

namespace detail {
template <class T> void CopyValue(void* dst, const void* src) { *static_cast<T*>(dst) = *static_cast<const T*>(src); }
template <class T> FieldType PlainType(FieldKind kind, std::string_view name) {
    FieldType t{kind, name};
    t.copy = &CopyValue<T>;
    return t;
}
} // namespace detail

#define WOODLINE_PLAIN_FIELD(CppType, Kind, Name)                                                                      \
    template <> struct FieldTraits<CppType> {                                                                          \
        static const FieldType& Type() {                                                                               \
            static const FieldType type = detail::PlainType<CppType>(FieldKind::Kind, Name);                           \
            return type;                                                                                               \
        }                                                                                                              \
    };

WOODLINE_PLAIN_FIELD(bool, Bool, "boolean")
WOODLINE_PLAIN_FIELD(uint8_t, Byte, "integer from 0 to 255")
WOODLINE_PLAIN_FIELD(int32_t, Int, "integer")
WOODLINE_PLAIN_FIELD(int64_t, Int64, "integer")
WOODLINE_PLAIN_FIELD(float, Float, "number")
WOODLINE_PLAIN_FIELD(double, Double, "number")
WOODLINE_PLAIN_FIELD(std::string, String, "string")
WOODLINE_PLAIN_FIELD(glm::vec2, Vec2, "2D vector [x, y]")
WOODLINE_PLAIN_FIELD(glm::vec3, Vec3, "3D vector [x, y, z]")
WOODLINE_PLAIN_FIELD(glm::vec4, Vec4, "4D vector [x, y, z, w]")
WOODLINE_PLAIN_FIELD(glm::quat, Quat, "rotation (Euler degrees [x, y, z] or {\"quaternion\": [x, y, z, w]})")
WOODLINE_PLAIN_FIELD(Color, Color, "colour [r, g, b] or [r, g, b, a] or \"#rrggbb\"")
WOODLINE_PLAIN_FIELD(glm::ivec2, Vec2Int, "integer 2D vector [x, y]")
#undef WOODLINE_PLAIN_FIELD

template <class T>
concept ReflectedRecord = requires(T& t, Fields& f) {
    t.Reflect(f);
};

// Enumerations: 32-bit integers numbered from 0.
template <class T> struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static const FieldType& Type() {
        static const FieldType type = [] {
            FieldType t{FieldKind::Enum, "enumeration value (integer)"};
            t.valueType = &typeid(T);
            t.enumGet = [](const void* v) { return static_cast<int32_t>(*static_cast<const T*>(v)); };
            t.enumSet = [](void* v, int32_t x) { *static_cast<T*>(v) = static_cast<T>(x); };
            return t;
        }();
        return type;
    }
};

namespace detail {
template <class L> FieldType ListType(const FieldType& element, bool growable) {
    FieldType t{FieldKind::List, "array"};
    t.element = &element;
    t.growable = growable;
    t.listSize = [](const void* l) { return static_cast<const L*>(l)->size(); };
    t.listResize = [](void* l, size_t n) { static_cast<L*>(l)->resize(n); };
    t.listAt = [](void* l, size_t i) -> void* { return &(*static_cast<L*>(l))[i]; };
    return t;
}
} // namespace detail

template <class T> struct FieldTraits<std::vector<T>> {
    static const FieldType& Type() {
        static const FieldType type = detail::ListType<std::vector<T>>(FieldTypeOf<T>(), false);
        return type;
    }
};

template <class T> struct FieldTraits<List<T>> {
    static const FieldType& Type() {
        static const FieldType type = detail::ListType<List<T>>(FieldTypeOf<T>(), true);
        return type;
    }
};

template <class T> struct FieldTraits<std::optional<T>> {
    static const FieldType& Type() {
        static const FieldType type = [] {
            FieldType t{FieldKind::Optional, "value or null"};
            t.element = &FieldTypeOf<T>();
            t.optionalGet = [](void* o) -> void* {
                auto* opt = static_cast<std::optional<T>*>(o);
                return opt->has_value() ? &**opt : nullptr;
            };
            t.optionalEmplace = [](void* o) -> void* { return &static_cast<std::optional<T>*>(o)->emplace(); };
            t.optionalReset = [](void* o) { static_cast<std::optional<T>*>(o)->reset(); };
            return t;
        }();
        return type;
    }
};

template <class T> struct FieldTraits<T, std::enable_if_t<ReflectedRecord<T> && !std::is_enum_v<T>>> {
    static const FieldType& Type() {
        static const FieldType type = [] {
            FieldType t{FieldKind::Record, "object of fields"};
            t.valueType = &typeid(T);
            t.reflect = [](void* r, Fields& f) { static_cast<T*>(r)->Reflect(f); };
            t.recordSize = sizeof(T);
            return t;
        }();
        return type;
    }
};

} // namespace Engine
