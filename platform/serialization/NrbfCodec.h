// A record in the MS-NRBF binary object-graph format: Encode writes it as the format's reference
// serializer does, Decode reads it back from untrusted bytes into the type the caller names.
// Both walk the record's one Reflect(Fields&) declaration. Depends on the reflection types.
#pragma once

#include <string>
#include <string_view>

#include "platform/reflect/FieldType.h"
#include "platform/serialization/NrbfError.h"

namespace Engine {

// How record types map: a record is a class named after its C++ type with "::" as "." (Demo::Settings
// is Demo.Settings), in one library per file; bool, uint8_t, int32_t, int64_t, float and double are
// primitives; std::string is a string; an enum is a value type with an Int32 value__; glm vectors,
// quaternions and Color are value types Engine.Vector3 and so on; std::vector is an array and
// Engine::List a generic List; std::optional of a string, a record, an array or a List may be null.
// Members are written in declaration order and read by name in any order; every field needs its
// member, of its type, and every member its field.
class NrbfCodec {
public:
    // The library a file names when neither its record nor its caller does: what SetDefaultLibrary
    // set, else "<name>, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null" with the build's
    // ENGINE_APP_NAME setting as <name>, which defaults to the top-level CMake project's name.
    static std::string DefaultLibrary();
    // Throws std::invalid_argument for an empty name. Set it at start-up, before any saver is made.
    static void SetDefaultLibrary(std::string library);

    // The library whose classes a file of T holds: T's own when it names one, as in
    //   static constexpr std::string_view NrbfLibrary = "Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    // else DefaultLibrary(). Every class of the record's but the system ones is taken to be in it.
    template <class T> static std::string LibraryOf() {
        if constexpr (requires { std::string_view(T::NrbfLibrary); })
            return std::string(T::NrbfLibrary);
        else
            return DefaultLibrary();
    }

    // Throws NrbfError when the record holds something the format cannot (a scene reference,
    // text that is not UTF-8, a type with no plain name).
    template <ReflectedRecord T> static std::string Encode(const T& record, std::string_view library = LibraryOf<T>()) {
        return Encode(FieldTypeOf<T>(), &record, library);
    }

    // Throws NrbfError naming the byte where the data went wrong.
    template <ReflectedRecord T> static T Decode(std::string_view bytes, std::string_view library = LibraryOf<T>()) {
        T record{};
        Decode(bytes, FieldTypeOf<T>(), &record, library);
        return record;
    }

    static std::string Encode(const FieldType& type, const void* record, std::string_view library);
    static void Decode(std::string_view bytes, const FieldType& type, void* record, std::string_view library);
};

} // namespace Engine
