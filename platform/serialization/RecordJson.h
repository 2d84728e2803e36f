// The JSON conversion of a record's reflected fields: one object without indentation or line
// breaks, members by field name in declaration order. Reading fills a fresh record; members the
// text leaves out keep their defaults. Depends on the reflection types and detail/JsonScanner.
#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/FieldType.h"
#include "platform/serialization/RecordJsonError.h"

namespace Engine {

// Forms: numbers, booleans and strings as such (a float in its shortest exact form), an enum as its
// integer, an optional as its value or null, a list as an array, a nested record as an object, glm
// vectors, quaternions ([x, y, z, w]) and colours ([r, g, b, a]) as arrays of numbers. Scene
// references, NaN and infinities have no form and are refused. A number read into a float is rounded
// once to the nearest float; one that rounds to an infinity is refused. docs/save-formats.md.
class RecordJson {
public:
    static constexpr size_t MaxDepth = 64;

    // Throws RecordJsonError.
    template <ReflectedRecord T> static std::string Write(const T& record) { return Write(FieldTypeOf<T>(), &record); }

    // Throws RecordJsonError for text that is not JSON or does not fit T.
    template <ReflectedRecord T> static T Read(std::string_view text) {
        T record{};
        Read(text, FieldTypeOf<T>(), &record);
        return record;
    }

    static std::string Write(const FieldType& type, const void* record);
    static void Read(std::string_view text, const FieldType& type, void* record);

    // Whether `text` is strict JSON with valid UTF-8 strings, checked without building anything: the
    // scan a Read starts with, alone (the persistence benchmark's floor).
    static bool IsJson(std::string_view text);
};

} // namespace Engine
