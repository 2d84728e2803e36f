// Reads one MS-NRBF object graph into a record of a type the caller names. It takes untrusted
// bytes: every length is checked against the bytes left, nesting is limited, only the classes of
// the asked-for record type (names, members, member types) are accepted, and nothing is built from
// a name the file gives. Depends on NrbfShapes and the reflection types.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/reflect/FieldLayout.h"
#include "platform/reflect/FieldType.h"
#include "platform/reflect/Fields.h"
#include "platform/serialization/detail/NrbfBudget.h"
#include "platform/serialization/detail/NrbfShapes.h"

namespace Engine::detail {

class NrbfReader {
public:
    static constexpr int MaxDepth = 64;

    NrbfReader(std::string_view bytes, std::string libraryName) : bytes_(bytes), shapes_(std::move(libraryName)) {}
    NrbfReader(const NrbfReader&) = delete;
    NrbfReader& operator=(const NrbfReader&) = delete;

    // Fills `root`, an instance of `rootType` (a Record); throws NrbfError. Bytes after the
    // end-of-message record are not read.
    void Read(const FieldType& rootType, void* root);
    // Fills `root` straight from the bytes, building no tables, when the data is laid out as writers
    // lay it out: each object referred to once, before it comes, or inline. False for anything else,
    // fault or not, with `root` partly filled: Read (on a fresh reader) then decides and words any fault.
    bool ReadDirect(const FieldType& rootType, void* root);

private:
    // A member or element that is not a primitive. Primitive members are not copied out: they are
    // read from the bytes when the record is filled, which is why a value knows where its bytes end.
    enum class Tag : uint8_t { Null, Nulls, Ref };
    struct Value {
        uint32_t word = 0; // Ref: the object id; Nulls: how many
        uint32_t at = 0;   // byte offset, for errors
        uint32_t end = 0;  // class members: the offset after the value and any records inline in it
        Tag tag = Tag::Null;
        int32_t Ref() const { return static_cast<int32_t>(word); }
        uint32_t Count() const { return word; }
    };
    static_assert(sizeof(Value) == 16);
    struct MemberType {
        NrbfBinaryType binary;
        NrbfPrimitive primitive;
        std::string_view className;
        int32_t library;
    };
    struct ClassMeta {
        uint32_t at;
        std::string_view name;
        bool system;
        int32_t library;
        std::vector<std::string_view> names;
        std::vector<MemberType> types;
        std::vector<uint8_t> sizes;              // per member: a primitive's bytes, 0 for a value of the table
        uint32_t values = 0;                     // members that are not primitives
        const NrbfClassShape* matched = nullptr; // the shape it was last found equal to
        // Members match by name, in any order: per member here, the shape's member it is; per member of
        // the shape, the member here.
        std::vector<uint32_t> fieldOf;
        std::vector<uint32_t> memberOf;
        // ReadDirect's steps for filling a record of type `planFor` (a settled layout), in the order of the data.
        struct Step {
            enum class Op : uint8_t { Copy, Bool, Text, Record, Value };
            Op op;
            uint8_t size;    // Copy, Bool: the primitive's bytes
            uint32_t offset; // of the field in the record
            const FieldType* type;
        };
        const FieldType* planFor = nullptr;
        std::vector<Step> plan;
    };
    enum class Kind : uint8_t { Class, String, PrimitiveArray, StringArray, ClassArray };
    // Laid out without padding holes: a file holds tens of thousands of these.
    struct Object {
        std::string_view text;      // String; ClassArray: the element class
        const char* data = nullptr; // PrimitiveArray: the elements; Class: where its member values start
        uint32_t at;
        int32_t id;
        uint32_t meta = 0;  // Class
        uint32_t first = 0; // Class members that are not primitives, array elements: a run of values
        uint32_t count = 0;
        uint32_t length = 0; // arrays
        int32_t library = 0; // ClassArray
        Kind kind;
        NrbfPrimitive primitive = NrbfPrimitive::None; // PrimitiveArray
        bool used = false;
        bool busy = false;
    };
    static_assert(sizeof(Object) <= 56);

    // Reading the records.
    void ReadHeader();
    void ReadRecords();
    uint32_t ReadClassMeta(uint8_t record, uint32_t at); // after the object id; the index in metas_
    int32_t ReadObject(uint8_t record, uint32_t at, int depth);
    Value ReadValue(int depth, bool inArray);
    void ReadClassValues(Object& o, int depth);
    void ReadElements(Object& o, int depth);
    void ReadLibrary(uint32_t at);
    MemberType ReadMemberType(NrbfBinaryType binary);
    std::string_view ReadText(const char* what);
    uint8_t U8(const char* what);
    int32_t I32(const char* what);
    int32_t Length(const char* what); // a count that may not be negative
    void Need(size_t n, const char* what) {
        if (n > bytes_.size() - pos_) [[unlikely]]
            Short(n, what);
    }
    [[noreturn]] void Short(size_t n, const char* what) const;
    uint32_t AddObject(const Object& o);
    Object* Find(int32_t id);
    struct RecordLayout {
        FieldLayout fields;
        const NrbfClassShape* shape;
    };
    RecordLayout& Layout(const FieldType& type, void* record);

    // Filling the record.
    void FillRecord(const FieldType& type, void* record, Object& o, int depth);
    // The record's fields as its type reflects them, collected in the collector kept for `depth`.
    std::vector<FieldSlot>& ReflectedFields(const FieldType& type, void* record, int depth);
    void FillMember(const FieldType& type, void* value, const Value& v, int depth, const char* member);
    // A primitive member whose bytes start at `at`.
    void FillPrimitive(const FieldType& type, void* value, size_t at, NrbfPrimitive p, const char* member);
    [[noreturn, gnu::cold, gnu::noinline]] void WrongPrimitive(const FieldType& type, NrbfPrimitive p, size_t at,
                                                               const char* member) const;
    // Where member `member` of a class object starts in the bytes.
    size_t MemberAt(const Object& o, size_t member) const;
    // `record` set: the slots are offsets in it (a settled layout); else they point at the fields.
    void FillMembers(const Object& o, int depth, const FieldSlot* fields, size_t count, void* record);
    void FillArray(const FieldType& listType, void* list, const Value& v, int64_t take, int depth, const char* member);
    void Match(ClassMeta& meta, const NrbfClassShape& shape, const Object& o);
    void CheckLibrary(int32_t library, uint32_t at, std::string_view what);
    Object& Use(const Value& v, int depth, const char* member);
    // Counted, so a read whose objects were all used need not look at each again.
    void MarkUsed(Object& o) {
        used_ += !o.used;
        o.used = true;
    }
    void Spend(size_t units, uint32_t at) {
        if (units > SpendLimit() - budget_) [[unlikely]]
            Overspent(SpendLimit(), "values", at);
        budget_ += units;
    }
    void SpendText(size_t bytes, uint32_t at);
    size_t SpendLimit() const { return NrbfBudget::Values(bytes_.size()); }
    // The faults, out of line so the paths that find none stay small.
    [[noreturn, gnu::cold, gnu::noinline]] void Overspent(size_t limit, const char* what, uint32_t at) const;
    [[noreturn, gnu::cold, gnu::noinline]] void Unusable(const Value& v, const Object* found, const char* member) const;
    [[noreturn]] void Fail(uint32_t at, const std::string& problem) const;

    // Reading straight into the record (ReadDirect). An object referred to before it comes waits as a
    // Pending for its record; every object of the data is filled as it is read, so none can be left over.
    struct Decline {}; // thrown inside ReadDirect: leave the data to Read
    [[noreturn, gnu::cold, gnu::noinline]] static void Declined() { throw Decline{}; }
    struct Pending {
        const FieldType* type;
        void* value; // for the array of a list, the next Pending's `value` is the list's size (-1: the whole array)
    };
    // What an id's slot holds: the kind in the low bits, then for a Pending whether it is the array of a
    // list and its depth, and above: the class's meta index, the string's byte offset or the Pending's index.
    enum class Seen : uint32_t { None, Class, String, Other, Pending };
    static constexpr int SeenBits = 3;
    static constexpr int PendingBits = SeenBits + 1 + 6;
    [[gnu::always_inline]] inline void Await(int32_t id, const FieldType& type, void* value, int depth, bool items,
                                             int64_t take);
    uint32_t& IdSlot(int32_t id) {
        if (id > 0 && static_cast<size_t>(id) < positiveIds_.size()) [[likely]]
            return positiveIds_[static_cast<size_t>(id)];
        return GrowIdSlot(id);
    }
    uint32_t& GrowIdSlot(int32_t id);
    void Plan(ClassMeta& meta, const FieldType& type, const std::vector<FieldSlot>& offsets);
    void RunPlan(const ClassMeta& meta, char* record, int depth);
    void Claim(int32_t id, Seen kind, uint32_t info);
    void Refer(int32_t id, const FieldType& type, void* value, int depth);
    bool DirectPlanned(uint32_t at);
    void DirectTop(uint8_t record, uint32_t at);
    void DirectMembers(const ClassMeta& meta, const FieldSlot* fields, void* record, int depth);
    void DirectValue(const FieldType& type, void* value, int depth);
    void DirectObject(uint8_t record, uint32_t at, const FieldType& type, void* value, int depth, bool use);
    uint32_t DirectClass(uint8_t record, uint32_t at, int32_t& id); // the meta index
    // A class record read by DirectClass, matched against `shape` and its one use spent.
    ClassMeta& DirectMatched(uint8_t record, uint32_t at, const NrbfClassShape& shape);
    void DirectRecord(uint8_t record, uint32_t at, const FieldType& type, void* value, int depth, bool use);
    void DirectList(uint8_t record, uint32_t at, const FieldType& listType, void* list, int depth);
    void DirectArray(uint8_t record, uint32_t at, const FieldType& listType, void* list, int64_t take, int depth);
    void DirectValueClass(uint8_t record, uint32_t at, const FieldType& type, void* value);
    std::string_view TextAt(uint32_t at) const; // a string already read, from its length prefix

    std::string_view bytes_;
    size_t pos_ = 0;
    NrbfShapes shapes_;
    int32_t rootId_ = 0;
    // The tables of one read. Their storage is kept per thread for the next read, so reading a file
    // again does not ask the system for fresh pages each time.
    struct Tables {
        std::vector<Value> values;
        std::vector<Object> objects;
        std::deque<ClassMeta> metas;       // a deque: a class's member types stay put while later classes are added
        std::vector<ClassMeta*> metaIndex; // the same, for indexing without the deque's arithmetic
        // Object index + 1 by id: ids up to the byte count (as every writer gives them) here, others hashed.
        std::vector<uint32_t> positiveIds;
        std::vector<uint32_t> negativeIds;
        std::vector<Pending> pending;
        bool inUse = false;
    };
    class Lease {
    public:
        Lease();
        ~Lease();
        Tables& tables() { return *tables_; }

    private:
        std::unique_ptr<Tables> own_;
        Tables* tables_;
    };
    Lease lease_;
    std::vector<Value>& values_ = lease_.tables().values;
    std::vector<Object>& objects_ = lease_.tables().objects;
    std::deque<ClassMeta>& metas_ = lease_.tables().metas;
    std::vector<ClassMeta*>& metaIndex_ = lease_.tables().metaIndex;
    ClassMeta& Meta(const Object& o) const { return *metaIndex_[o.meta]; }
    std::vector<uint32_t>& positiveIds_ = lease_.tables().positiveIds;
    std::vector<uint32_t>& negativeIds_ = lease_.tables().negativeIds;
    std::vector<Pending>& pending_ = lease_.tables().pending;
    size_t open_ = 0; // Pendings not yet filled
    std::unordered_map<int32_t, uint32_t> otherIds_;
    std::unordered_map<int32_t, std::string_view> libraries_;
    std::deque<RecordLayout> layouts_;  // few record types: a scan beats a hash
    std::deque<FieldCollector> fields_; // one per depth of filling, kept for the next record there
    size_t budget_ = 0;
    size_t used_ = 0; // objects marked used
    size_t textBudget_ = 0;
};

} // namespace Engine::detail
