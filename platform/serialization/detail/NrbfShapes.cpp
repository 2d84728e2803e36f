#include "platform/serialization/detail/NrbfShapes.h"

#include <cxxabi.h>

#include <cstdlib>

#include "platform/reflect/Fields.h"
#include "platform/serialization/NrbfError.h"

namespace Engine::detail {
namespace {

// Member order here is also byte order: the writer copies a vector's memory straight out, 4 bytes
// per member, so a reordered list would mislabel the components.
struct VectorInfo {
    const char* name;
    std::vector<std::string> members;
    NrbfPrimitive primitive;
};

const VectorInfo& VectorOf(FieldKind kind) {
    static const VectorInfo vec2{"Engine.Vector2", {"x", "y"}, NrbfPrimitive::Single};
    static const VectorInfo vec3{"Engine.Vector3", {"x", "y", "z"}, NrbfPrimitive::Single};
    static const VectorInfo vec4{"Engine.Vector4", {"x", "y", "z", "w"}, NrbfPrimitive::Single};
    static const VectorInfo quat{"Engine.Quaternion", {"x", "y", "z", "w"}, NrbfPrimitive::Single};
    static const VectorInfo color{"Engine.Color", {"r", "g", "b", "a"}, NrbfPrimitive::Single};
    static const VectorInfo vec2i{"Engine.Vector2Int", {"x", "y"}, NrbfPrimitive::Int32};
    switch (kind) {
    case FieldKind::Vec2:
        return vec2;
    case FieldKind::Vec3:
        return vec3;
    case FieldKind::Vec4:
        return vec4;
    case FieldKind::Quat:
        return quat;
    case FieldKind::Color:
        return color;
    default:
        return vec2i;
    }
}

// ASCII only. Characters such as '<' or '(' fail, which is how ClassName turns away template
// instances and anonymous namespaces.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool IsTextLike(const FieldType& t) { return NrbfHeld(t).kind == FieldKind::String; }
// An optional enum or vector is refused: these are written inline as values, and an inline value
// has no way to be null.
bool IsObjectLike(const FieldType& t) {
    const FieldKind k = NrbfHeld(t).kind;
    if (t.kind == FieldKind::Optional) return k == FieldKind::Record || k == FieldKind::String;
    return k == FieldKind::Record || k == FieldKind::Enum || IsVectorKind(k);
}

} // namespace

std::string_view NrbfShapes::PrimitiveName(NrbfPrimitive p) {
    switch (p) {
    case NrbfPrimitive::Boolean:
        return "System.Boolean";
    case NrbfPrimitive::Byte:
        return "System.Byte";
    case NrbfPrimitive::Int32:
        return "System.Int32";
    case NrbfPrimitive::Int64:
        return "System.Int64";
    case NrbfPrimitive::Single:
        return "System.Single";
    case NrbfPrimitive::Double:
        return "System.Double";
    default:
        return "System.Object";
    }
}

std::string NrbfShapes::ClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    const std::string cpp = status == 0 && demangled ? demangled.get() : type.name();
    // Namespaces become the dotted namespace of the class name; anything else (templates,
    // anonymous namespaces, local types) has no name another reader could look up.
    std::string out;
    // For Demo::Settings the first pass takes "Demo" (separator at 4, next start at 6); the second
    // finds no separator, takes "Settings" and ends with "Demo.Settings".
    size_t start = 0;
    while (true) {
        const size_t sep = cpp.find("::", start);
        const std::string_view part = std::string_view(cpp).substr(start, sep == std::string::npos ? sep : sep - start);
        if (!IsIdentifier(part)) {
            throw NrbfError("the type " + cpp +
                            " has no class name a file can hold: records and enums need a plain name in named "
                            "namespaces");
        }
        if (!out.empty()) out += '.';
        out += part;
        if (sep == std::string::npos) break;
        start = sep + 2;
    }
    return out;
}

NrbfMemberType NrbfShapes::Member(const FieldType& type, const std::string& where) {
    NrbfMemberType m;
    if (const NrbfPrimitive p = PrimitiveOf(type.kind); p != NrbfPrimitive::None) {
        m.binary = NrbfBinaryType::Primitive;
        m.primitive = p;
        return m;
    }
    switch (type.kind) {
    case FieldKind::String:
        m.binary = NrbfBinaryType::String;
        return m;
    case FieldKind::Enum:
    case FieldKind::Record:
        m.binary = NrbfBinaryType::Class;
        m.className = ClassName(*type.valueType);
        return m;
    case FieldKind::Optional:
        // Declared as the value it may hold; only a reference can be null.
        switch (type.element->kind) {
        case FieldKind::String:
        case FieldKind::Record:
        case FieldKind::List:
            return Member(*type.element, where);
        default:
            throw NrbfError(where +
                            ": only text, records, arrays and lists can be null in MS-NRBF; this optional "
                            "holds " +
                            type.element->NameWithArticle());
        }
    case FieldKind::List:
        if (type.growable) {
            m.binary = NrbfBinaryType::SystemClass;
            m.className = Class(type).name;
            return m;
        }
        return ArrayOf(*type.element, where);
    case FieldKind::Ref:
        throw NrbfError(where + ": a reference to a scene object has no MS-NRBF form");
    default:
        if (IsVectorKind(type.kind)) {
            m.binary = NrbfBinaryType::Class;
            m.className = VectorOf(type.kind).name;
            return m;
        }
        throw NrbfError(where + ": " + type.NameWithArticle() + " has no MS-NRBF form");
    }
}

NrbfMemberType NrbfShapes::ArrayOf(const FieldType& element, const std::string& where) {
    NrbfMemberType m;
    if (const NrbfPrimitive p = PrimitiveOf(element.kind); p != NrbfPrimitive::None) {
        m.binary = NrbfBinaryType::PrimitiveArray;
        m.primitive = p;
        return m;
    }
    // Text is tested before objects because an optional string passes both tests.
    if (IsTextLike(element)) {
        m.binary = NrbfBinaryType::StringArray;
        return m;
    }
    if (IsObjectLike(element)) {
        m.binary = NrbfBinaryType::Class;
        // Element class Demo.Item is declared as "Demo.Item[]". A list of lists passes none of the
        // tests and throws below.
        m.className = Member(element, where).className + "[]";
        return m;
    }
    throw NrbfError(where + ": a list of " + std::string(element.name) + " has no MS-NRBF form");
}

// The list's class name embeds the element with its library: Demo.Item becomes "Demo.Item, " plus
// library_, while primitives and strings take the system library.
std::string NrbfShapes::ElementName(const FieldType& element, const std::string& where) {
    if (const NrbfPrimitive p = PrimitiveOf(element.kind); p != NrbfPrimitive::None) {
        return std::string(PrimitiveName(p)) + ", " + std::string(NrbfSystemLibrary);
    }
    if (IsTextLike(element)) return "System.String, " + std::string(NrbfSystemLibrary);
    if (IsObjectLike(element)) return Member(element, where).className + ", " + library_;
    throw NrbfError(where + ": a list of " + std::string(element.name) + " has no MS-NRBF form");
}

const NrbfClassShape& NrbfShapes::Class(const FieldType& type, void* record) {
    // This reference survives insertions made by the nested Class call for a growable list field:
    // unordered_map keeps its elements in place when it rehashes.
    auto& slot = classes_[&type];
    if (slot) return *slot;
    auto shape = std::make_unique<NrbfClassShape>();
    shape->kind = NrbfShapeKind::Record;
    shape->type = &type;
    shape->name = ClassName(*type.valueType);
    FieldCollector fields;
    // Only names and types are kept from this visit, so later calls for the type do not look at
    // `record` at all.
    type.reflect(record, fields);
    for (const FieldSlot& f : fields.slots) {
        shape->memberNames.emplace_back(f.name);
        shape->memberTypes.push_back(Member(*f.type, "field '" + std::string(f.name) + "' of " + shape->name));
    }
    slot = std::move(shape);
    return *slot;
}

const NrbfClassShape& NrbfShapes::Class(const FieldType& type) {
    auto& slot = classes_[&type];
    if (slot) return *slot;
    auto shape = std::make_unique<NrbfClassShape>();
    shape->type = &type;
    if (type.kind == FieldKind::Enum) {
        shape->kind = NrbfShapeKind::Enum;
        shape->name = ClassName(*type.valueType);
        shape->valueType = true;
        shape->memberNames = {std::string(NrbfEnumValueMember)};
        shape->memberTypes = {NrbfMemberType{NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}}};
    } else if (type.kind == FieldKind::List) {
        const std::string where = "a list";
        shape->kind = NrbfShapeKind::List;
        // A list of int is named by the list class followed by "[[System.Int32, ...]]", with the
        // system library in place of the dots.
        shape->name = std::string(NrbfListClass) + "[[" + ElementName(*type.element, where) + "]]";
        shape->system = true;
        // The writer puts out the array reference, the size and the version in this order without
        // consulting the names, so the two must change together.
        shape->memberNames = {"_items", "_size", "_version"};
        shape->memberTypes = {ArrayOf(*type.element, where),
                              NrbfMemberType{NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}},
                              NrbfMemberType{NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}}};
    } else {
        const VectorInfo& v = VectorOf(type.kind);
        shape->kind = NrbfShapeKind::Vector;
        shape->name = v.name;
        shape->valueType = true;
        shape->memberNames = v.members;
        shape->memberTypes.assign(v.members.size(), NrbfMemberType{NrbfBinaryType::Primitive, v.primitive, {}});
    }
    slot = std::move(shape);
    return *slot;
}

} // namespace Engine::detail
