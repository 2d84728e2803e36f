// How each reflected field type looks in MS-NRBF: member types, class names, the members of
// records, enums, vectors and growable lists. The writer and the reader share it, so both hold
// one view of the format. Depends on the reflection types and NrbfFormat.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/reflect/FieldType.h"
#include "platform/serialization/NrbfFormat.h"

namespace Engine::detail {

// The declared type of one member, as MemberTypeInfo holds it.
struct NrbfMemberType {
    NrbfBinaryType binary = NrbfBinaryType::Primitive;
    NrbfPrimitive primitive = NrbfPrimitive::None; // Primitive and PrimitiveArray
    std::string className;                         // SystemClass and Class
    bool operator==(const NrbfMemberType&) const = default;
};

enum class NrbfShapeKind : uint8_t { Record, Enum, Vector, List };

// A class as a record of the file names it: its name, whether it is a system class (no library),
// whether it is written inline (a value type) and its members in declaration order (the order the
// writer writes them in; a reader matches a file's members to them by name).
struct NrbfClassShape {
    NrbfShapeKind kind = NrbfShapeKind::Record;
    const FieldType* type = nullptr;
    std::string name;
    bool system = false;
    bool valueType = false;
    std::vector<std::string> memberNames;
    std::vector<NrbfMemberType> memberTypes;
};

class NrbfShapes {
public:
    explicit NrbfShapes(std::string libraryName) : library_(std::move(libraryName)) {}

    const std::string& Library() const { return library_; }

    // `record` is an instance of `type` (a Record), reflected once to learn its fields.
    const NrbfClassShape& Class(const FieldType& type, void* record);
    // Enum, a vector kind or a growable List.
    const NrbfClassShape& Class(const FieldType& type);
    NrbfMemberType Member(const FieldType& type, const std::string& where);

    static NrbfPrimitive PrimitiveOf(FieldKind kind) {
        switch (kind) {
        case FieldKind::Bool:
            return NrbfPrimitive::Boolean;
        case FieldKind::Byte:
            return NrbfPrimitive::Byte;
        case FieldKind::Int:
            return NrbfPrimitive::Int32;
        case FieldKind::Int64:
            return NrbfPrimitive::Int64;
        case FieldKind::Float:
            return NrbfPrimitive::Single;
        case FieldKind::Double:
            return NrbfPrimitive::Double;
        default:
            return NrbfPrimitive::None;
        }
    }
    // "Demo.Settings" for Demo::Settings; throws NrbfError for a name no file can hold.
    static std::string ClassName(const std::type_info& type);
    static std::string_view PrimitiveName(NrbfPrimitive p); // "System.Int32"

private:
    std::string ElementName(const FieldType& element, const std::string& where); // assembly-qualified
    NrbfMemberType ArrayOf(const FieldType& element, const std::string& where);

    std::string library_;
    std::unordered_map<const FieldType*, std::unique_ptr<NrbfClassShape>> classes_;
};

// The field type that holds the value of a possibly optional field.
inline const FieldType& NrbfHeld(const FieldType& t) { return t.kind == FieldKind::Optional ? *t.element : t; }

} // namespace Engine::detail
