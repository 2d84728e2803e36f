// Writes one record as an MS-NRBF object graph the way the format's reference serializer lays it
// out: ids from one counter, referenced objects after their referrer in order of first reference,
// strings inline at first use, value types inline. Depends on NrbfShapes and the reflection types.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/reflect/FieldType.h"
#include "platform/serialization/detail/NrbfShapes.h"

namespace Engine::detail {

class NrbfWriter {
public:
    explicit NrbfWriter(std::string libraryName) : shapes_(std::move(libraryName)) {}

    // `root` is an instance of `rootType`, a Record.
    std::string Write(const FieldType& rootType, const void* root);

private:
    enum class Job : uint8_t { Record, List, Array, ListItems };
    struct Pending {
        int32_t id;
        Job job;
        const FieldType* type;
        const void* value;
    };

    int32_t Next();
    void WriteObject(const Pending& p);
    void WriteRecord(int32_t id, const FieldType& type, const void* record);
    void WriteArray(int32_t id, const FieldType& listType, const void* list, size_t length);
    void WriteMember(const FieldType& type, const void* value, const char* name);
    void WriteValueClass(const FieldType& type, const void* value);
    void WriteString(std::string_view s, const char* name);
    void WriteClassHeader(int32_t id, const NrbfClassShape& shape);
    void WritePrimitive(FieldKind kind, const void* value);
    void Nulls(size_t count);
    void Defer(Job job, const FieldType& type, const void* value);
    void EnsureLibrary();

    void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void I32(int32_t v);
    void Raw(const void* data, size_t size) { out_.append(static_cast<const char*>(data), size); }
    void Text(std::string_view s); // LengthPrefixedString

    NrbfShapes shapes_;
    std::string out_;
    int32_t nextId_ = 1;
    int32_t libraryId_ = 0;
    std::unordered_map<const NrbfClassShape*, int32_t> metadata_;
    std::unordered_map<std::string_view, int32_t> strings_;
    std::unordered_map<const FieldType*, int32_t> emptyItems_; // the one empty backing array per list type
    std::deque<Pending> queue_;
};

} // namespace Engine::detail
