// Writes one record as an MS-NRBF object graph the way the format's reference serializer lays it
// out: ids from one counter, referenced objects after their referrer in order of first reference,
// strings inline at first use, value types inline. Depends on NrbfShapes and the reflection types.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/reflect/FieldLayout.h"
#include "platform/reflect/FieldType.h"
#include "platform/reflect/Fields.h"
#include "platform/serialization/detail/NrbfShapes.h"

namespace Engine::detail {

class NrbfWriter {
public:
    explicit NrbfWriter(std::string libraryName);
    ~NrbfWriter();
    NrbfWriter(const NrbfWriter&) = delete;
    NrbfWriter& operator=(const NrbfWriter&) = delete;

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

    // How one field of a settled record type is written, decided once for the type rather than per field.
    enum class Op : uint8_t { Bool, Byte, Four, Eight, String, Record, Other };
    struct Step {
        Op op;
        const FieldSlot* slot; // into the layout's offsets
    };
    // Per record type: its shape, where its fields sit in an instance, and once that is settled, the plan.
    struct RecordLayout {
        FieldLayout fields;
        const NrbfClassShape* shape;
        std::vector<Step> plan;
        int32_t metadataId = 0; // the object whose header declared the class, once written
    };
    int32_t Next();
    void WriteObject(const Pending& p);
    void WriteRecord(int32_t id, const FieldType& type, const void* record);
    void WriteArray(int32_t id, const FieldType& listType, const void* list, size_t length);
    void WriteMember(const FieldType& type, const void* value, const char* name);
    void WriteValueClass(const FieldType& type, const void* value);
    void WriteString(std::string_view s, const char* name);
    int32_t WriteClassHeader(int32_t id, const NrbfClassShape& shape); // the id of the declaring object
    void WritePlan(RecordLayout& layout, void* record);
    void WritePrimitive(FieldKind kind, const void* value);
    void Nulls(size_t count);
    void Defer(Job job, const FieldType& type, const void* value);
    void EnsureLibrary();

    // The output grows in steps and is written in place, so small writes stay a copy of a few bytes.
    char* Room(size_t n) {
        if (n > out_.size() - used_) out_.resize(std::max(out_.size() * 2, used_ + n));
        char* at = out_.data() + used_;
        used_ += n;
        return at;
    }
    void U8(uint8_t v) { *Room(1) = static_cast<char>(v); }
    void I32(int32_t v) { std::memcpy(Room(4), &v, 4); }
    void Raw(const void* data, size_t size) {
        if (size) std::memcpy(Room(size), data, size);
    }
    void Text(std::string_view s);                          // LengthPrefixedString
    int32_t* FindString(std::string_view s, uint32_t hash); // the id of an equal text written before, else null
    void KeepString(std::string_view s, uint32_t hash, int32_t id);
    void Place(uint32_t hash, uint32_t index);
    RecordLayout& Layout(const FieldType& type, void* record);

    NrbfShapes shapes_;
    std::string out_;
    size_t used_ = 0;
    int32_t nextId_ = 1;
    // What a reader will spend on this file (NrbfBudget): text at every use, nulls in runs.
    size_t textSpent_ = 0;
    size_t nullsSpent_ = 0;
    int32_t libraryId_ = 0;
    std::vector<std::pair<const NrbfClassShape*, int32_t>> metadata_; // few classes: a scan beats a hash
    std::deque<RecordLayout> recordShapes_;                           // few record types: a scan beats a hash
    // Texts written so far: their ids by open addressing on a power-of-two table of small slots.
    struct StringSlot {
        uint32_t hash = 0;
        uint32_t index = 0; // + 1 into texts_; 0: empty
    };
    std::vector<std::pair<std::string_view, int32_t>> texts_;
    std::vector<StringSlot>& strings_;
    std::unordered_map<const FieldType*, int32_t> emptyItems_; // the one empty backing array per list type
    std::vector<Pending> queue_; // taken from the front at head_, kept whole until the end
    size_t head_ = 0;
    FieldCollector fields_; // records are written one after another, so one collector serves them all
};

} // namespace Engine::detail
