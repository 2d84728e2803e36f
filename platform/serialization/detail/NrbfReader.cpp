#include "platform/serialization/detail/NrbfReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/reflect/Fields.h"
#include "platform/serialization/NrbfError.h"
#include "platform/serialization/detail/Utf8.h"

namespace Engine::detail {
namespace {

// Numbers are copied from the bytes with memcpy and no byte swapping, which gives the right value
// only when the machine's order is the format's.
static_assert(std::endian::native == std::endian::little, "the format is little-endian; so is every target we build");

// The position in the table is the record number, so the entries must keep the order of
// NrbfRecord. Numbers 18 to 20 and those above 22 give nullptr, which Record turns into its own
// wording.
const char* RecordName(uint8_t r) {
    static const char* const names[] = {"SerializationHeader",
                                        "ClassWithId",
                                        "SystemClassWithMembers",
                                        "ClassWithMembers",
                                        "SystemClassWithMembersAndTypes",
                                        "ClassWithMembersAndTypes",
                                        "BinaryObjectString",
                                        "BinaryArray",
                                        "MemberPrimitiveTyped",
                                        "MemberReference",
                                        "ObjectNull",
                                        "MessageEnd",
                                        "BinaryLibrary",
                                        "ObjectNullMultiple256",
                                        "ObjectNullMultiple",
                                        "ArraySinglePrimitive",
                                        "ArraySingleObject",
                                        "ArraySingleString"};
    if (r < std::size(names)) return names[r];
    if (r == 21) return "MethodCall";
    if (r == 22) return "MethodReturn";
    return nullptr;
}

// For error texts: 9 becomes "MemberReference (9)", while 18 becomes "an unknown record type 18".
std::string Record(uint8_t r) {
    const char* name = RecordName(r);
    return name ? std::string(name) + " (" + std::to_string(r) + ")" : "an unknown record type " + std::to_string(r);
}

// Keeps names taken from the data from flooding an error text: a name of 121 bytes is shown as its
// first 120 followed by "...", one of 120 bytes in full.
std::string Quoted(std::string_view s) {
    constexpr size_t Most = 120; // a hostile name may be huge
    std::string out = "'" + std::string(s.substr(0, Most)) + (s.size() > Most ? "...'" : "'");
    return out;
}

const char* BinaryName(NrbfBinaryType b) {
    switch (b) {
    case NrbfBinaryType::Primitive:
        return "Primitive";
    case NrbfBinaryType::String:
        return "String";
    case NrbfBinaryType::Object:
        return "Object";
    case NrbfBinaryType::SystemClass:
        return "SystemClass";
    case NrbfBinaryType::Class:
        return "Class";
    case NrbfBinaryType::ObjectArray:
        return "ObjectArray";
    case NrbfBinaryType::StringArray:
        return "StringArray";
    case NrbfBinaryType::PrimitiveArray:
        return "PrimitiveArray";
    }
    return "?";
}

// Adds only the detail that belongs to the binary type: the primitive for primitives and their
// arrays, the class name for classes. The other types carry neither, so p and className are
// ignored for them.
std::string Describe(NrbfBinaryType b, NrbfPrimitive p, std::string_view className) {
    std::string out = BinaryName(b);
    if (b == NrbfBinaryType::Primitive || b == NrbfBinaryType::PrimitiveArray) {
        out += "(" + std::string(NrbfShapes::PrimitiveName(p)) + ")";
    } else if (b == NrbfBinaryType::Class || b == NrbfBinaryType::SystemClass) {
        out += "(" + Quoted(className) + ")";
    }
    return out;
}

bool IsObjectRecord(uint8_t r) {
    switch (static_cast<NrbfRecord>(r)) {
    case NrbfRecord::ClassWithId:
    case NrbfRecord::SystemClassWithMembers:
    case NrbfRecord::ClassWithMembers:
    case NrbfRecord::SystemClassWithMembersAndTypes:
    case NrbfRecord::ClassWithMembersAndTypes:
    case NrbfRecord::BinaryObjectString:
    case NrbfRecord::BinaryArray:
    case NrbfRecord::ArraySinglePrimitive:
    case NrbfRecord::ArraySingleObject:
    case NrbfRecord::ArraySingleString:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- The tables ----

NrbfReader::Lease::Lease() {
    static thread_local Tables shared;
    if (shared.inUse) {
        own_ = std::make_unique<Tables>(); // a read inside a read (none today) gets tables of its own
        tables_ = own_.get();
    } else {
        tables_ = &shared;
    }
    Tables& t = *tables_;
    t.inUse = true;
    t.values.clear();
    t.objects.clear();
    t.metas.clear();
    t.metaIndex.clear();
    t.positiveIds.clear();
    t.negativeIds.clear();
    t.pending.clear();
}

NrbfReader::Lease::~Lease() {
    Tables& t = *tables_;
    t.inUse = false;
    // A huge file's tables are not worth keeping.
    constexpr size_t Keep = size_t{64} << 20;
    if (t.values.capacity() * sizeof(Value) + t.objects.capacity() * sizeof(Object) > Keep) {
        t.values = {};
        t.objects = {};
        t.metas = {};
        t.metaIndex = {};
        t.positiveIds = {};
        t.negativeIds = {};
        t.pending = {};
    }
}

// ---- Reading the records ----

void NrbfReader::Fail(uint32_t at, const std::string& problem) const {
    throw NrbfError("MS-NRBF data, byte " + std::to_string(at) + ": " + problem);
}

// Reports a read that would pass the end. pos_ has not moved yet, so the position named is where
// the missing item would start.
void NrbfReader::Short(size_t n, const char* what) const {
    Fail(static_cast<uint32_t>(pos_), std::string("the data ends inside ") + what + " (" + std::to_string(n) +
                                          " bytes needed, " + std::to_string(bytes_.size() - pos_) + " left)");
}

uint8_t NrbfReader::U8(const char* what) {
    Need(1, what);
    return static_cast<uint8_t>(bytes_[pos_++]);
}

int32_t NrbfReader::I32(const char* what) {
    Need(4, what);
    int32_t v;
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return v;
}

// Reads a signed count and refuses a negative one, so that callers can cast the result to an
// unsigned type without it turning into a huge number. The position is taken before the read, so
// the error points at the count itself.
int32_t NrbfReader::Length(const char* what) {
    const uint32_t at = static_cast<uint32_t>(pos_);
    const int32_t n = I32(what);
    if (n < 0) Fail(at, std::string(what) + " is negative (" + std::to_string(n) + ")");
    return n;
}

// The length comes first, seven bits to a byte with the lowest bits first, and a set top bit means
// another byte follows. The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300. The result is a
// view into the input, not a copy, so it lives no longer than bytes_ does.
std::string_view NrbfReader::ReadText(const char* what) {
    const uint32_t at = static_cast<uint32_t>(pos_);
    uint32_t length = 0;
    for (int i = 0;; ++i) {
        const uint8_t b = U8(what);
        // Four bytes have supplied 28 bits by now, so the fifth may add only three more, a value
        // of at most 7.
        if (i == 4 && b > 0x07) Fail(at, std::string("the length of ") + what + " does not fit 31 bits");
        length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
        if (i == 4) Fail(at, std::string("the length of ") + what + " runs past 5 bytes");
    }
    // Must come before substr, which would quietly cut the text short at the end of the data.
    Need(length, what);
    std::string_view s = bytes_.substr(pos_, length);
    pos_ += length;
    if (!IsValidUtf8(s)) Fail(at, std::string(what) + " is not valid UTF-8");
    return s;
}

// Enters an object under its id and returns its index. Ids no larger than the byte count go in
// plain vectors indexed by magnitude, one for each sign; larger ones go in a map, so a single id
// of two billion does not make a vector that long. Slots hold index + 1, which leaves 0 to mean
// that the id is free.
uint32_t NrbfReader::AddObject(const Object& o) {
    const uint32_t index = static_cast<uint32_t>(objects_.size());
    if (o.id == 0) Fail(o.at, "object id 0 is not valid");
    // Widened before negating, because the lowest 32-bit id has no positive counterpart in 32
    // bits.
    const int64_t magnitude = o.id < 0 ? -static_cast<int64_t>(o.id) : o.id;
    uint32_t* slot = nullptr;
    if (magnitude <= static_cast<int64_t>(bytes_.size())) {
        std::vector<uint32_t>& ids = o.id > 0 ? positiveIds_ : negativeIds_;
        const size_t at = static_cast<size_t>(magnitude);
        // Doubling keeps ids that rise one by one from resizing each time, and the cap at the byte
        // count plus one is enough for the largest id handled here. For id 5 and a vector of 4,
        // max(6, 8) gives 8 slots, if the data is at least 7 bytes long.
        if (at >= ids.size()) ids.resize(std::min(std::max(at + 1, ids.size() * 2), bytes_.size() + 1), 0);
        slot = &ids[at];
    } else {
        slot = &otherIds_[o.id];
    }
    // A second object under one id would make references to it ambiguous, so the first repeat ends
    // the read.
    if (*slot) Fail(o.at, "a second object with id " + std::to_string(o.id));
    *slot = index + 1;
    objects_.push_back(o);
    return index;
}

// The counterpart of AddObject: it must pick the same table for an id. An unknown id gives
// nullptr, and so does 0, which AddObject never stores. The pointer leads into objects_, so it
// must not be kept across a call that adds an object.
NrbfReader::Object* NrbfReader::Find(int32_t id) {
    const int64_t magnitude = id < 0 ? -static_cast<int64_t>(id) : id;
    uint32_t index = 0;
    if (magnitude <= static_cast<int64_t>(bytes_.size())) {
        const std::vector<uint32_t>& ids = id > 0 ? positiveIds_ : negativeIds_;
        if (static_cast<size_t>(magnitude) < ids.size()) index = ids[static_cast<size_t>(magnitude)];
    } else if (auto it = otherIds_.find(id); it != otherIds_.end()) {
        index = it->second;
    }
    return index ? &objects_[index - 1] : nullptr;
}

// Finds or makes the layout of a record type. Types are told apart by address, so a FieldType has
// to be one lasting object for its type. The record passed in is used only when the layout is
// made.
NrbfReader::RecordLayout& NrbfReader::Layout(const FieldType& type, void* record) {
    for (RecordLayout& layout : layouts_) {
        if (&layout.fields.Type() == &type) return layout;
    }
    return layouts_.emplace_back(RecordLayout{FieldLayout(type), &shapes_.Class(type, record)});
}

// A library id may be declared once. The name stays a view into the bytes and is compared only
// when a class that refers to it is matched.
void NrbfReader::ReadLibrary(uint32_t at) {
    const int32_t id = I32("a BinaryLibrary record");
    const std::string_view name = ReadText("a library name");
    if (!libraries_.emplace(id, name).second) Fail(at, "a second library with id " + std::to_string(id));
}

void NrbfReader::ReadHeader() {
    const uint32_t start = static_cast<uint32_t>(pos_);
    if (U8("the header") != static_cast<uint8_t>(NrbfRecord::SerializedStreamHeader)) {
        Fail(start, "the data does not start with a serialization header record");
    }
    rootId_ = I32("the header");
    I32("the header"); // header id: used by remoting only
    const int32_t major = I32("the header");
    const int32_t minor = I32("the header");
    if (major != 1 || minor != 0) {
        Fail(start, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
    if (rootId_ == 0) Fail(start, "the header names no root object");
}

void NrbfReader::ReadRecords() {
    ReadHeader();
    while (true) {
        const uint32_t at = static_cast<uint32_t>(pos_);
        if (pos_ == bytes_.size()) Fail(at, "the data ends before its end-of-message record");
        const uint8_t r = U8("a record");
        if (r == static_cast<uint8_t>(NrbfRecord::MessageEnd)) return; // anything after it is not ours
        if (r == static_cast<uint8_t>(NrbfRecord::BinaryLibrary)) {
            ReadLibrary(at);
        } else if (IsObjectRecord(r)) {
            ReadObject(r, at, 0);
        } else {
            Fail(at, Record(r) + " cannot stand at the top level of a record's data");
        }
    }
}

NrbfReader::MemberType NrbfReader::ReadMemberType(NrbfBinaryType binary) {
    MemberType m{binary, NrbfPrimitive::None, {}, 0};
    switch (binary) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray: {
        const uint32_t at = static_cast<uint32_t>(pos_);
        m.primitive = static_cast<NrbfPrimitive>(U8("a member type"));
        if (NrbfPrimitiveSize(m.primitive) == 0) {
            Fail(at, "primitive type " + std::to_string(static_cast<int>(m.primitive)) + " is not one a record holds");
        }
        break;
    }
    case NrbfBinaryType::SystemClass:
        m.className = ReadText("a member's class name");
        break;
    case NrbfBinaryType::Class:
        m.className = ReadText("a member's class name");
        m.library = I32("a member's library id");
        break;
    default:
        break;
    }
    return m;
}

uint32_t NrbfReader::ReadClassMeta(uint8_t r, uint32_t at) {
    const bool system = r == static_cast<uint8_t>(NrbfRecord::SystemClassWithMembersAndTypes);
    ClassMeta meta;
    meta.at = at;
    meta.system = system;
    meta.name = ReadText("a class name");
    const int32_t count = Length("a member count");
    // Each member takes at least a name byte and a type byte.
    if (static_cast<size_t>(count) > (bytes_.size() - pos_) / 2) {
        Fail(at, "class " + Quoted(meta.name) + " declares " + std::to_string(count) +
                     " members, more than the bytes left can hold");
    }
    meta.names.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        meta.names.push_back(ReadText("a member name"));
    std::vector<NrbfBinaryType> binaries(count);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t tat = static_cast<uint32_t>(pos_);
        const uint8_t b = U8("the member types");
        if (b > static_cast<uint8_t>(NrbfBinaryType::PrimitiveArray)) {
            Fail(tat, "member type " + std::to_string(b) + " is not a binary type");
        }
        binaries[i] = static_cast<NrbfBinaryType>(b);
    }
    meta.types.reserve(count);
    meta.sizes.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const MemberType& m = meta.types.emplace_back(ReadMemberType(binaries[i]));
        const bool primitive = m.binary == NrbfBinaryType::Primitive;
        meta.sizes.push_back(primitive ? static_cast<uint8_t>(NrbfPrimitiveSize(m.primitive)) : 0);
        meta.values += !primitive;
    }
    meta.library = system ? 0 : I32("a class record's library id");
    const uint32_t index = static_cast<uint32_t>(metas_.size());
    metaIndex_.push_back(&metas_.emplace_back(std::move(meta)));
    return index;
}

int32_t NrbfReader::ReadObject(uint8_t r, uint32_t at, int depth) {
    if (depth > MaxDepth) Fail(at, "records nest deeper than " + std::to_string(MaxDepth));
    Object o{};
    o.at = at;
    switch (static_cast<NrbfRecord>(r)) {
    case NrbfRecord::ClassWithId: {
        o.kind = Kind::Class;
        o.id = I32("a ClassWithId record");
        const int32_t metadataId = I32("a ClassWithId record");
        const Object* declared = metadataId ? Find(metadataId) : nullptr;
        if (!declared || declared->kind != Kind::Class) {
            Fail(at, "ClassWithId refers to the class of object " + std::to_string(metadataId) +
                         ", which has not been declared before it");
        }
        o.meta = declared->meta;
        ReadClassValues(o, depth);
        return o.id;
    }
    case NrbfRecord::SystemClassWithMembersAndTypes:
    case NrbfRecord::ClassWithMembersAndTypes:
        o.kind = Kind::Class;
        o.id = I32("a class record");
        o.meta = ReadClassMeta(r, at);
        ReadClassValues(o, depth);
        return o.id;
    case NrbfRecord::BinaryObjectString:
        o.kind = Kind::String;
        o.id = I32("a BinaryObjectString record");
        o.text = ReadText("a string");
        AddObject(o);
        return o.id;
    case NrbfRecord::ArraySinglePrimitive: {
        o.kind = Kind::PrimitiveArray;
        o.id = I32("an ArraySinglePrimitive record");
        o.length = static_cast<uint32_t>(Length("an array length"));
        const uint32_t pat = static_cast<uint32_t>(pos_);
        o.primitive = static_cast<NrbfPrimitive>(U8("an ArraySinglePrimitive record"));
        const size_t size = NrbfPrimitiveSize(o.primitive);
        if (size == 0) {
            Fail(pat, "primitive type " + std::to_string(static_cast<int>(o.primitive)) + " is not one a record holds");
        }
        if (o.length > (bytes_.size() - pos_) / size) {
            Fail(at, "an array of " + std::to_string(o.length) + " " +
                         std::string(NrbfShapes::PrimitiveName(o.primitive)) + " values is longer than the bytes left");
        }
        o.data = bytes_.data() + pos_;
        pos_ += o.length * size;
        AddObject(o);
        return o.id;
    }
    case NrbfRecord::ArraySingleString:
        o.kind = Kind::StringArray;
        o.id = I32("an ArraySingleString record");
        o.length = static_cast<uint32_t>(Length("an array length"));
        ReadElements(o, depth);
        return o.id;
    case NrbfRecord::BinaryArray: {
        o.kind = Kind::ClassArray;
        o.id = I32("a BinaryArray record");
        const uint32_t sat = static_cast<uint32_t>(pos_);
        const uint8_t shape = U8("a BinaryArray record");
        if (shape != static_cast<uint8_t>(NrbfArrayShape::Single)) {
            Fail(sat, "arrays of shape " + std::to_string(shape) + " (not single-dimensional) are not supported");
        }
        const int32_t rank = I32("a BinaryArray record");
        if (rank != 1) Fail(sat, "a single-dimensional array of rank " + std::to_string(rank));
        o.length = static_cast<uint32_t>(Length("an array length"));
        const uint32_t tat = static_cast<uint32_t>(pos_);
        const uint8_t b = U8("a BinaryArray record");
        if (b != static_cast<uint8_t>(NrbfBinaryType::Class)) {
            Fail(tat, "arrays whose elements are of binary type " + std::to_string(b) +
                          " are written by no record of ours; only arrays of classes use BinaryArray");
        }
        o.text = ReadText("an array's element class");
        o.library = I32("an array's element library id");
        ReadElements(o, depth);
        return o.id;
    }
    default:
        Fail(at, Record(r) + " is not supported: records are read from class, string and array records with types");
    }
}

// Records where the members of a class lie. Primitives are only stepped over; the others each get
// an entry in a run of values_ reserved before any nested record is read, so the run stays
// contiguous. With 10 entries present and two such members, the run is 10 and 11, and nested
// records start at 12.
void NrbfReader::ReadClassValues(Object& o, int depth) {
    // Stays in place while nested records add classes: metas_ is a deque.
    const ClassMeta& meta = Meta(o);
    const size_t count = meta.sizes.size();
    o.data = bytes_.data() + pos_;
    o.first = static_cast<uint32_t>(values_.size());
    o.count = meta.values;
    // AddObject stores a copy, so data, first and count have to be set by now. Entering the object
    // ahead of its values also lets nested records refer to its class.
    AddObject(o);
    values_.resize(values_.size() + meta.values); // nested records append behind this run
    uint32_t next = o.first;
    for (size_t i = 0; i < count; ++i) {
        if (const size_t size = meta.sizes[i]) {
            Need(size, "a primitive value");
            pos_ += size;
        } else {
            Value v = ReadValue(depth + 1, false); // may grow values_
            // The end lets the second pass find the member behind this one without reading the
            // nested record again. With data at 100 and members Int32, String, Double, a string
            // record from 104 to 120 sets end to 120, which is where the Double starts.
            v.end = static_cast<uint32_t>(pos_);
            // Written by index, since ReadValue may have moved the vector's storage.
            values_[next++] = v;
        }
    }
}

// Reads until the declared length is covered. A run of nulls stays one entry, so count may be less
// than length: one reference, three nulls and another reference make length 5 but count 3. Only
// FillArray spreads the runs out.
void NrbfReader::ReadElements(Object& o, int depth) {
    // Elements are read into their own run: records nested in them append their values meanwhile.
    std::vector<Value> elements;
    elements.reserve(std::min<size_t>(o.length, bytes_.size() - pos_)); // each element takes a byte at least
    size_t filled = 0;
    while (filled < o.length) {
        Value v = ReadValue(depth + 1, true);
        if (v.tag == Tag::Nulls) {
            // Compared with the room left and not by adding to filled, so a run that is too long
            // is caught before it is counted.
            if (v.Count() > o.length - filled) {
                Fail(v.at, std::to_string(v.Count()) + " nulls overrun an array of " + std::to_string(o.length) +
                               " elements that has " + std::to_string(o.length - filled) + " left");
            }
            filled += v.Count();
        } else {
            ++filled;
        }
        elements.push_back(v);
    }
    o.first = static_cast<uint32_t>(values_.size());
    o.count = static_cast<uint32_t>(elements.size());
    values_.insert(values_.end(), elements.begin(), elements.end());
    // The array is entered last because first and count are known only now.
    AddObject(o);
}

NrbfReader::Value NrbfReader::ReadValue(int depth, bool inArray) {
    uint32_t at = static_cast<uint32_t>(pos_);
    uint8_t r = U8("a member value");
    while (r == static_cast<uint8_t>(NrbfRecord::BinaryLibrary)) {
        ReadLibrary(at);
        at = static_cast<uint32_t>(pos_);
        r = U8("a member value");
    }
    Value v;
    v.at = at;
    switch (static_cast<NrbfRecord>(r)) {
    case NrbfRecord::MemberReference:
        v.tag = Tag::Ref;
        v.word = static_cast<uint32_t>(I32("a MemberReference record"));
        return v;
    case NrbfRecord::ObjectNull:
        v.tag = Tag::Null;
        return v;
    case NrbfRecord::ObjectNullMultiple256:
    case NrbfRecord::ObjectNullMultiple: {
        if (!inArray) Fail(at, Record(r) + " stands for several values; a class member is one value");
        v.tag = Tag::Nulls;
        v.word = r == static_cast<uint8_t>(NrbfRecord::ObjectNullMultiple256)
                     ? U8("an ObjectNullMultiple256 record")
                     : static_cast<uint32_t>(Length("a null count"));
        if (v.word == 0) Fail(at, "a run of zero nulls");
        return v;
    }
    default:
        if (!IsObjectRecord(r)) Fail(at, Record(r) + " cannot stand for a member value");
        v.tag = Tag::Ref;
        v.word = static_cast<uint32_t>(ReadObject(r, at, depth));
        return v;
    }
}

// ---- Filling the record ----

// Objects may be referred to more than once and runs of nulls stand for many elements; these cap what
// that can make out of few bytes (NrbfBudget).

void NrbfReader::SpendText(size_t bytes, uint32_t at) {
    const size_t limit = NrbfBudget::Text(bytes_.size());
    if (bytes > limit - textBudget_) [[unlikely]]
        Overspent(limit, "bytes of text", at);
    textBudget_ += bytes;
}

void NrbfReader::Overspent(size_t limit, const char* what, uint32_t at) const {
    Fail(at, "the data would expand to more than " + std::to_string(limit) + " " + what + "; refusing it");
}

// The way from a value to its object when a field is filled. It refuses nulls, unknown ids,
// objects being filled at the moment and too deep nesting, then marks the object used and charges
// one unit for each use. An object may be shared by several fields, but it may not contain itself,
// directly or through others.
NrbfReader::Object& NrbfReader::Use(const Value& v, int depth, const char* member) {
    Object* found = v.tag == Tag::Ref ? Find(v.Ref()) : nullptr;
    if (!found || found->busy || depth > MaxDepth) [[unlikely]]
        Unusable(v, found, member);
    MarkUsed(*found);
    Spend(1, v.at);
    return *found;
}

// Works out which of the conditions in Use failed, in an order where each test relies on the ones
// before it: found is looked at only once the value is known to be a reference. The nesting limit
// is what remains. It always throws, so Use may dereference its pointer afterwards.
void NrbfReader::Unusable(const Value& v, const Object* found, const char* member) const {
    if (v.tag != Tag::Ref) Fail(v.at, "member '" + std::string(member) + "' is null, and its field cannot be");
    if (!found) {
        Fail(v.at, "member '" + std::string(member) + "' refers to object " + std::to_string(v.Ref()) +
                       ", which the data does not hold");
    }
    if (found->busy) Fail(v.at, "object " + std::to_string(v.Ref()) + " contains itself");
    Fail(v.at, "objects nest deeper than " + std::to_string(MaxDepth));
}

void NrbfReader::CheckLibrary(int32_t library, uint32_t at, std::string_view what) {
    auto it = libraries_.find(library);
    if (it == libraries_.end()) {
        Fail(at, std::string(what) + " names library " + std::to_string(library) + ", which is not declared before it");
    }
    if (it->second != shapes_.Library()) {
        Fail(at,
             std::string(what) + " is from library " + Quoted(it->second) + ", expected " + Quoted(shapes_.Library()));
    }
}

void NrbfReader::Match(ClassMeta& meta, const NrbfClassShape& shape, const Object& o) {
    if (meta.matched == &shape) return;
    const std::string expected = "expected " + Quoted(shape.name);
    if (meta.name != shape.name) {
        Fail(o.at, "object " + std::to_string(o.id) + " is of class " + Quoted(meta.name) + ", " + expected);
    }
    if (meta.system != shape.system) {
        Fail(meta.at, "class " + Quoted(meta.name) + (shape.system ? " must be" : " cannot be") + " a system class");
    }
    if (!meta.system) CheckLibrary(meta.library, meta.at, "class " + Quoted(meta.name));
    // By name, as the platform's reader matches them; every member of the shape exactly once.
    constexpr uint32_t None = UINT32_MAX;
    const size_t count = shape.memberNames.size();
    meta.fieldOf.assign(meta.names.size(), None);
    meta.memberOf.assign(count, None);
    for (size_t j = 0; j < meta.names.size(); ++j) {
        size_t i = j < count && meta.names[j] == shape.memberNames[j] ? j : count; // usually in order
        for (size_t k = 0; i == count && k < count; ++k) {
            if (meta.names[j] == shape.memberNames[k]) i = k;
        }
        if (i == count) {
            Fail(meta.at, "class " + Quoted(meta.name) + " has a member " + Quoted(meta.names[j]) +
                              ", which the record has no field for");
        }
        if (meta.memberOf[i] != None) {
            Fail(meta.at, "class " + Quoted(meta.name) + " has member " + Quoted(meta.names[j]) + " twice");
        }
        const MemberType& got = meta.types[j];
        const NrbfMemberType& want = shape.memberTypes[i];
        if (got.binary != want.binary || got.primitive != want.primitive || got.className != want.className) {
            Fail(meta.at, "member " + Quoted(meta.names[j]) + " of class " + Quoted(meta.name) + " is declared " +
                              Describe(got.binary, got.primitive, got.className) + ", expected " +
                              Describe(want.binary, want.primitive, want.className));
        }
        if (got.binary == NrbfBinaryType::Class) {
            CheckLibrary(got.library, meta.at, "the type of member " + Quoted(meta.names[j]));
        }
        meta.fieldOf[j] = static_cast<uint32_t>(i);
        meta.memberOf[i] = static_cast<uint32_t>(j);
    }
    for (size_t i = 0; i < count; ++i) {
        if (meta.memberOf[i] == None) {
            Fail(meta.at, "class " + Quoted(meta.name) + " has no member " + Quoted(shape.memberNames[i]));
        }
    }
    meta.matched = &shape;
}

void NrbfReader::FillRecord(const FieldType& type, void* record, Object& o, int depth) {
    if (o.kind != Kind::Class) Fail(o.at, "object " + std::to_string(o.id) + " is not a class, expected a record");
    RecordLayout& layout = Layout(type, record); // stays put while nested records add layouts: a deque
    const NrbfClassShape& shape = *layout.shape;
    Match(Meta(o), shape, o);
    if (layout.fields.Settled()) {
        const std::vector<FieldSlot>& offsets = layout.fields.Offsets();
        o.busy = true;
        Spend(offsets.size(), o.at);
        FillMembers(o, depth, offsets.data(), offsets.size(), record);
        o.busy = false;
        return;
    }
    std::vector<FieldSlot>& slots = ReflectedFields(type, record, depth);
    if (slots.size() != shape.memberNames.size()) {
        throw NrbfError("the fields of " + shape.name + " differ between two instances");
    }
    layout.fields.Learn(record, slots);
    o.busy = true;
    Spend(slots.size(), o.at);
    FillMembers(o, depth, slots.data(), slots.size(), nullptr);
    o.busy = false;
}

std::vector<FieldSlot>& NrbfReader::ReflectedFields(const FieldType& type, void* record, int depth) {
    while (fields_.size() <= static_cast<size_t>(depth))
        fields_.emplace_back();
    FieldCollector& fields = fields_[static_cast<size_t>(depth)];
    fields.slots.clear();
    type.reflect(record, fields);
    return fields.slots;
}

void NrbfReader::FillMembers(const Object& o, int depth, const FieldSlot* fields, size_t count, void* record) {
    const ClassMeta& meta = Meta(o);
    size_t at = static_cast<size_t>(o.data - bytes_.data());
    const Value* v = values_.data() + o.first;
    const uint32_t* fieldOf = meta.fieldOf.data();
    for (size_t i = 0; i < count; ++i) { // in the order of the data
        const FieldSlot& f = fields[fieldOf[i]];
        void* value = record ? FieldLayout::At(record, f) : f.value;
        if (const size_t size = meta.sizes[i]) {
            FillPrimitive(*f.type, value, at, meta.types[i].primitive, f.name);
            at += size;
        } else {
            FillMember(*f.type, value, *v, depth, f.name);
            at = v->end;
            ++v;
        }
    }
}

void NrbfReader::FillPrimitive(const FieldType& type, void* value, size_t at, NrbfPrimitive p, const char* member) {
    // Matching the class to the record's shape rules a mismatch out; checked so a fault there cannot
    // write past a field. The faults are reported out of line, so this stays small enough to inline.
    if (NrbfShapes::PrimitiveOf(type.kind) != p) [[unlikely]]
        WrongPrimitive(type, p, at, member);
    const char* from = bytes_.data() + at;
    // The copies go through memcpy because numbers in the data need not be aligned. Integers,
    // floats and doubles of one size are copied alike, bit for bit.
    switch (NrbfPrimitiveSize(p)) {
    case 1:
        if (p == NrbfPrimitive::Boolean) {
            const auto b = static_cast<uint8_t>(*from);
            if (b > 1) [[unlikely]]
                WrongPrimitive(type, p, at, member);
            *static_cast<bool*>(value) = b != 0;
        } else {
            *static_cast<uint8_t*>(value) = static_cast<uint8_t>(*from);
        }
        return;
    case 4:
        std::memcpy(value, from, 4);
        return;
    default:
        std::memcpy(value, from, 8);
        return; // PrimitiveOf names no 2-byte type
    }
}

// Serves two faults: if the expected primitive equals the one found, the type was right and only a
// boolean's byte was out of range; otherwise the types differ.
void NrbfReader::WrongPrimitive(const FieldType& type, NrbfPrimitive p, size_t at, const char* member) const {
    const NrbfPrimitive want = NrbfShapes::PrimitiveOf(type.kind);
    if (want == p) { // a boolean of another value than 0 or 1
        Fail(static_cast<uint32_t>(at), "member '" + std::string(member) + "' is a boolean of value " +
                                            std::to_string(static_cast<uint8_t>(bytes_[at])));
    }
    Fail(static_cast<uint32_t>(at),
         "member '" + std::string(member) + "' is not a " +
             std::string(want == NrbfPrimitive::None ? "primitive" : NrbfShapes::PrimitiveName(want)));
}

// Finds where a member starts by the same steps as FillMembers, for classes of which only one or
// two members are needed. With sizes 0, 4, 4, member 0 is at the object's data and member 1 at the
// end of the first value.
size_t NrbfReader::MemberAt(const Object& o, size_t member) const {
    const ClassMeta& meta = Meta(o);
    size_t at = static_cast<size_t>(o.data - bytes_.data());
    const Value* v = values_.data() + o.first;
    for (size_t i = 0; i < member; ++i) {
        if (meta.sizes[i]) {
            at += meta.sizes[i];
        } else {
            at = v->end;
            ++v;
        }
    }
    return at;
}

void NrbfReader::FillMember(const FieldType& type, void* value, const Value& v, int depth, const char* member) {
    const NrbfPrimitive p = NrbfShapes::PrimitiveOf(type.kind);
    if (p != NrbfPrimitive::None) {
        // Primitive members are filled from the bytes; a value of the table never is one.
        Fail(v.at, "member '" + std::string(member) + "' is not a " + std::string(NrbfShapes::PrimitiveName(p)));
    }
    switch (type.kind) {
    case FieldKind::String: {
        Object& o = Use(v, depth + 1, member);
        if (o.kind != Kind::String) Fail(v.at, "member '" + std::string(member) + "' is not a string");
        SpendText(o.text.size(), v.at);
        static_cast<std::string*>(value)->assign(o.text);
        return;
    }
    case FieldKind::Optional:
        if (v.tag == Tag::Null) {
            type.optionalReset(value);
            return;
        }
        FillMember(*type.element, type.optionalGet(value) ? type.optionalGet(value) : type.optionalEmplace(value), v,
                   depth, member);
        return;
    case FieldKind::Record:
        FillRecord(type, value, Use(v, depth + 1, member), depth + 1);
        return;
    case FieldKind::List:
        if (type.growable) {
            Object& o = Use(v, depth + 1, member);
            if (o.kind != Kind::Class) Fail(v.at, "member '" + std::string(member) + "' is not a list object");
            ClassMeta& meta = Meta(o);
            Match(meta, shapes_.Class(type), o);
            const size_t sizeAt = MemberAt(o, meta.memberOf[1]); // items, size, version; items the one reference
            int32_t n;
            std::memcpy(&n, bytes_.data() + sizeAt, 4);
            if (n < 0) Fail(static_cast<uint32_t>(sizeAt), "a list of " + std::to_string(n) + " items");
            o.busy = true;
            FillArray(type, value, values_[o.first], n, depth + 1, member);
            o.busy = false;
        } else {
            FillArray(type, value, v, -1, depth, member);
        }
        return;
    case FieldKind::Enum:
    default: {
        if (type.kind != FieldKind::Enum && !IsVectorKind(type.kind)) {
            Fail(v.at, "field '" + std::string(member) + "' has no MS-NRBF form");
        }
        Object& o = Use(v, depth + 1, member);
        if (o.kind != Kind::Class) Fail(v.at, "member '" + std::string(member) + "' is not a class");
        const NrbfClassShape& shape = shapes_.Class(type);
        ClassMeta& meta = Meta(o);
        Match(meta, shape, o);
        // Every member is a 32-bit primitive (the match says so), one after another in the bytes.
        const char* from = bytes_.data() + MemberAt(o, 0);
        if (type.kind == FieldKind::Enum) {
            int32_t e;
            std::memcpy(&e, from, 4);
            type.enumSet(value, e);
        } else {
            for (size_t j = 0; j < meta.fieldOf.size(); ++j) {
                std::memcpy(static_cast<char*>(value) + 4 * meta.fieldOf[j], from + 4 * j, 4);
            }
        }
        return;
    }
    }
}

void NrbfReader::FillArray(const FieldType& listType, void* list, const Value& v, int64_t take, int depth,
                           const char* member) {
    Object& o = Use(v, depth + 1, member);
    const FieldType& element = *listType.element;
    const FieldType& held = NrbfHeld(element);
    const std::string name(member);
    if (take > static_cast<int64_t>(o.length)) {
        Fail(v.at, "member '" + name + "' is a list of " + std::to_string(take) + " items in an array of " +
                       std::to_string(o.length));
    }
    const size_t n = take < 0 ? o.length : static_cast<size_t>(take);
    const NrbfPrimitive p = NrbfShapes::PrimitiveOf(element.kind);
    if (p != NrbfPrimitive::None) {
        if (o.kind != Kind::PrimitiveArray || o.primitive != p) {
            Fail(o.at, "member '" + name + "' is not an array of " + std::string(NrbfShapes::PrimitiveName(p)));
        }
        Spend(n, o.at);
        listType.listResize(list, n);
        if (element.kind == FieldKind::Bool) {
            for (size_t i = 0; i < n; ++i) {
                const uint8_t b = static_cast<uint8_t>(o.data[i]);
                if (b > 1) Fail(o.at, "member '" + name + "' holds a boolean of value " + std::to_string(b));
                *static_cast<bool*>(listType.listAt(list, i)) = b != 0;
            }
        } else if (n) {
            std::memcpy(listType.listAt(list, 0), o.data, n * NrbfPrimitiveSize(p));
        }
        return;
    }
    const bool text = held.kind == FieldKind::String;
    if (text) {
        if (o.kind != Kind::StringArray) Fail(o.at, "member '" + name + "' is not an array of strings");
    } else {
        const NrbfMemberType want = shapes_.Member(element, "member '" + name + "'");
        const std::string elementClass = want.className;
        if (o.kind != Kind::ClassArray || o.text != elementClass) {
            Fail(o.at, "member '" + name + "' is not an array of " + Quoted(elementClass));
        }
        CheckLibrary(o.library, o.at, "the array of member '" + name + "'");
    }
    Spend(n, o.at);
    listType.listResize(list, n);
    o.busy = true;
    size_t index = 0;
    for (uint32_t k = 0; k < o.count; ++k) {
        const Value& e = values_[o.first + k];
        const size_t run = e.tag == Tag::Nulls ? e.Count() : 1;
        for (size_t r = 0; r < run; ++r, ++index) {
            if (index >= n) {
                // The spare room of a list: not part of the record, but it belongs to it.
                if (e.tag == Tag::Ref) {
                    if (Object* spare = Find(e.Ref())) MarkUsed(*spare);
                }
                continue;
            }
            void* slot = listType.listAt(list, index);
            if (e.tag == Tag::Null || e.tag == Tag::Nulls) {
                if (element.kind != FieldKind::Optional) {
                    Fail(e.at,
                         "element " + std::to_string(index) + " of member '" + name + "' is null, and it cannot be");
                }
                element.optionalReset(slot);
                continue;
            }
            FillMember(element, slot, e, depth + 1, member);
        }
    }
    o.busy = false;
}

// Runs both passes and then checks that nothing is left over. The root is looked up only after the
// first pass, because it may stand anywhere among the records and because objects_ no longer grows
// from then on, so references into it hold.
void NrbfReader::Read(const FieldType& rootType, void* root) {
    // Only estimates that save regrowing; the tables grow past them if the records turn out
    // smaller.
    values_.reserve(bytes_.size() / 6);
    objects_.reserve(bytes_.size() / 24);
    ReadRecords();
    Object* rootObject = Find(rootId_);
    if (!rootObject) Fail(0, "the root object " + std::to_string(rootId_) + " is not in the data");
    Object& o = *rootObject;
    MarkUsed(o);
    FillRecord(rootType, root, o, 0);
    // The usual case ends with one comparison, which relies on used_ counting an object once
    // however often it is referred to. The scan below only finds the first unused object, to name
    // it in the error.
    if (used_ == objects_.size()) return;
    for (const Object& left : objects_) {
        if (!left.used) {
            Fail(left.at, "object " + std::to_string(left.id) + " is not part of the record");
        }
    }
}

// ---- Reading straight into the record ----

namespace {

// Deeper data goes to Read, which counts depth its own way; well short of MaxDepth.
constexpr int DirectDepth = 40;

// Eight bytes at a time; short texts (most member values) in a step or two.
bool IsAscii(std::string_view s) {
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        high |= w;
    }
    for (; i < s.size(); ++i)
        high |= static_cast<uint8_t>(s[i]);
    return !(high & 0x8080808080808080ull);
}

bool IsClassRecord(uint8_t r) {
    return r == static_cast<uint8_t>(NrbfRecord::ClassWithId) ||
           r == static_cast<uint8_t>(NrbfRecord::ClassWithMembersAndTypes) ||
           r == static_cast<uint8_t>(NrbfRecord::SystemClassWithMembersAndTypes);
}

} // namespace

void NrbfReader::Await(int32_t id, const FieldType& type, void* value, int depth, bool items, int64_t take) {
    uint32_t& slot = IdSlot(id);
    if (slot || pending_.size() + 2 >= (size_t{1} << (32 - PendingBits)) || depth >= 64) Declined();
    slot = (static_cast<uint32_t>(pending_.size()) << PendingBits) | (static_cast<uint32_t>(depth) << (SeenBits + 1)) |
           (static_cast<uint32_t>(items) << SeenBits) | static_cast<uint32_t>(Seen::Pending);
    pending_.push_back(Pending{&type, value});
    if (items) pending_.push_back(Pending{nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(take))});
    ++open_;
}

bool NrbfReader::ReadDirect(const FieldType& rootType, void* root) {
    // Byte offsets and meta indexes share a slot with the kind.
    if (bytes_.size() >= (size_t{1} << (32 - SeenBits))) return false;
    try {
        ReadHeader();
        Refer(rootId_, rootType, root, 0); // the first Pending, which is filled but not counted as a use
        while (true) {
            const uint32_t at = static_cast<uint32_t>(pos_);
            const uint8_t r = U8("a record");
            if (r == static_cast<uint8_t>(NrbfRecord::MessageEnd)) break;
            if (r == static_cast<uint8_t>(NrbfRecord::BinaryLibrary))
                ReadLibrary(at);
            else if (r != static_cast<uint8_t>(NrbfRecord::ClassWithId) || !DirectPlanned(at))
                DirectTop(r, at);
        }
        return open_ == 0;
    } catch (const NrbfError&) {
        return false;
    } catch (const Decline&) {
        return false;
    }
}

uint32_t& NrbfReader::GrowIdSlot(int32_t id) {
    if (id == 0) Declined();
    const int64_t magnitude = id < 0 ? -static_cast<int64_t>(id) : id;
    if (magnitude > static_cast<int64_t>(bytes_.size())) Declined();
    std::vector<uint32_t>& ids = id > 0 ? positiveIds_ : negativeIds_;
    const size_t at = static_cast<size_t>(magnitude);
    if (at >= ids.size()) ids.resize(std::min(std::max(at + 1, ids.size() * 2), bytes_.size() + 1), 0);
    return ids[at];
}

void NrbfReader::Claim(int32_t id, Seen kind, uint32_t info) {
    uint32_t& slot = IdSlot(id);
    if (slot) Declined(); // a second object of the id, or one referred to before it came inline
    slot = (info << SeenBits) | static_cast<uint32_t>(kind);
}

std::string_view NrbfReader::TextAt(uint32_t at) const {
    uint32_t length = 0;
    size_t p = at;
    for (int i = 0;; ++i, ++p) {
        const auto b = static_cast<uint8_t>(bytes_[p]);
        length |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if (!(b & 0x80)) break;
    }
    return bytes_.substr(p + 1, length);
}

// A reference from a member or an element to object `id`, whose field is `value`.
void NrbfReader::Refer(int32_t id, const FieldType& type, void* value, int depth) {
    const FieldType* t = &type;
    if (t->kind == FieldKind::Optional) {
        value = t->optionalGet(value) ? t->optionalGet(value) : t->optionalEmplace(value);
        t = t->element;
    }
    if (depth > DirectDepth || id <= 0) Declined();
    uint32_t& slot = IdSlot(id);
    if ((slot & 7) == static_cast<uint32_t>(Seen::String) && t->kind == FieldKind::String) {
        // A text used again: the writer refers to it rather than write it twice.
        const std::string_view text = TextAt(slot >> SeenBits);
        Spend(1, static_cast<uint32_t>(pos_));
        SpendText(text.size(), static_cast<uint32_t>(pos_));
        static_cast<std::string*>(value)->assign(text);
        return;
    }
    if (t->kind != FieldKind::String && t->kind != FieldKind::Record && t->kind != FieldKind::List) Declined();
    Await(id, *t, value, depth, t->kind == FieldKind::List && !t->growable, -1);
}

// The usual record at the top level: a ClassWithId that a member referred to, of a class whose plan for
// the member's record type is made. False, having read nothing, for any other.
bool NrbfReader::DirectPlanned(uint32_t at) {
    if (bytes_.size() - pos_ < 8) return false;
    int32_t id;
    int32_t metadataId;
    std::memcpy(&id, bytes_.data() + pos_, 4);
    std::memcpy(&metadataId, bytes_.data() + pos_ + 4, 4);
    if (id <= 0 || metadataId <= 0) return false;
    const uint32_t declared = IdSlot(metadataId); // before the slot below: this may grow the table
    uint32_t& slot = IdSlot(id);
    const uint32_t waiting = slot;
    constexpr uint32_t Mask = (1u << (SeenBits + 1)) - 1; // the kind, and not the array of a list
    if ((waiting & Mask) != static_cast<uint32_t>(Seen::Pending) ||
        (declared & 7) != static_cast<uint32_t>(Seen::Class)) {
        return false;
    }
    const size_t index = waiting >> PendingBits;
    const Pending p = pending_[index];
    // The next objects were referred to in this order, so are read in it: their Pendings follow.
    __builtin_prefetch(pending_.data() + std::min(index + 8, pending_.size() - 1));
    const ClassMeta& meta = *metaIndex_[declared >> SeenBits];
    if (meta.planFor != p.type) return false;
    pos_ += 8;
    slot = declared; // an object of the same class
    --open_;
    Spend((index != 0) + meta.plan.size(), at);
    RunPlan(meta, static_cast<char*>(p.value), static_cast<int>((waiting >> (SeenBits + 1)) & 63));
    return true;
}

// An object record at the top level: one that a member or an element referred to.
void NrbfReader::DirectTop(uint8_t r, uint32_t at) {
    if (!IsObjectRecord(r)) Declined();
    Need(4, "a record");
    int32_t id;
    std::memcpy(&id, bytes_.data() + pos_, 4);
    uint32_t& slot = IdSlot(id);
    const uint32_t waiting = slot;
    if ((waiting & 7) != static_cast<uint32_t>(Seen::Pending)) Declined();
    slot = 0; // claimed again by the object's own reading
    --open_;
    const size_t index = waiting >> PendingBits;
    const Pending p = pending_[index];
    const int depth = static_cast<int>((waiting >> (SeenBits + 1)) & 63);
    if (waiting & (1u << SeenBits)) {
        const auto take = static_cast<int64_t>(reinterpret_cast<intptr_t>(pending_[index + 1].value));
        DirectArray(r, at, *p.type, p.value, take, depth);
    } else if (p.type->kind == FieldKind::Record) {
        DirectRecord(r, at, *p.type, p.value, depth, index != 0);
    } else {
        DirectObject(r, at, *p.type, p.value, depth, true);
    }
}

void NrbfReader::DirectMembers(const ClassMeta& meta, const FieldSlot* fields, void* record, int depth) {
    const uint32_t* fieldOf = meta.fieldOf.data();
    const size_t count = meta.sizes.size();
    for (size_t i = 0; i < count; ++i) { // in the order of the data
        const FieldSlot& f = fields[fieldOf[i]];
        void* value = record ? FieldLayout::At(record, f) : f.value;
        if (const size_t size = meta.sizes[i]) {
            Need(size, "a primitive value");
            FillPrimitive(*f.type, value, pos_, meta.types[i].primitive, f.name);
            pos_ += size;
        } else {
            DirectValue(*f.type, value, depth);
        }
    }
}

void NrbfReader::Plan(ClassMeta& meta, const FieldType& type, const std::vector<FieldSlot>& offsets) {
    using Op = ClassMeta::Step::Op;
    meta.plan.clear();
    for (size_t i = 0; i < meta.sizes.size(); ++i) {
        const FieldSlot& f = offsets[meta.fieldOf[i]];
        ClassMeta::Step step{Op::Value, meta.sizes[i], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f.value)),
                             f.type};
        if (step.size) {
            const NrbfPrimitive p = meta.types[i].primitive;
            if (NrbfShapes::PrimitiveOf(f.type->kind) != p) Declined();
            step.op = p == NrbfPrimitive::Boolean ? Op::Bool : Op::Copy;
        } else if (f.type->kind == FieldKind::String) {
            step.op = Op::Text;
        } else if (f.type->kind == FieldKind::Record) {
            step.op = Op::Record;
        }
        meta.plan.push_back(step);
    }
    meta.planFor = &type;
}

void NrbfReader::RunPlan(const ClassMeta& meta, char* record, int depth) {
    using Op = ClassMeta::Step::Op;
    // The position in a local, kept in pos_ only around the calls that read on: a member would be
    // stored and loaded again at every step, as the stores into the record might alias it.
    const char* const data = bytes_.data();
    const size_t size = bytes_.size();
    size_t pos = pos_;
    for (const ClassMeta::Step& step : meta.plan) {
        char* value = record + step.offset;
        // Tests in the order of how often they hold: a jump table's indirect branch costs more.
        if (step.op == Op::Copy) [[likely]] {
            if (size - pos < step.size) Declined();
            // Sizes the compiler knows: a copy of a size it does not is a loop.
            if (step.size == 4)
                std::memcpy(value, data + pos, 4);
            else if (step.size == 8)
                std::memcpy(value, data + pos, 8);
            else
                *value = data[pos]; // PrimitiveOf names no 2-byte type
            pos += step.size;
        } else if (step.op == Op::Bool) {
            if (pos == size) Declined();
            const auto b = static_cast<uint8_t>(data[pos++]);
            if (b > 1) Declined();
            *reinterpret_cast<bool*>(value) = b != 0;
        } else if (step.op == Op::Text) {
            // A text inline, as writers write a text at its first use, its length in one byte.
            if (size - pos >= 6 && data[pos] == static_cast<char>(NrbfRecord::BinaryObjectString) &&
                static_cast<uint8_t>(data[pos + 5]) < 0x80) {
                const auto at = static_cast<uint32_t>(pos);
                const size_t length = static_cast<uint8_t>(data[pos + 5]);
                if (size - pos - 6 < length) Declined();
                const std::string_view text(data + pos + 6, length);
                if (!IsAscii(text) && !IsValidUtf8(text)) Declined();
                int32_t id;
                std::memcpy(&id, data + pos + 1, 4);
                Claim(id, Seen::String, at + 5);
                pos += 6 + length;
                Spend(1, at);
                SpendText(length, at);
                reinterpret_cast<std::string*>(value)->assign(text);
                continue;
            }
            pos_ = pos;
            DirectValue(*step.type, value, depth);
            pos = pos_;
        } else if (step.op == Op::Record) {
            // A reference, as writers refer to a record, to an object further on.
            if (size - pos >= 5 && data[pos] == static_cast<char>(NrbfRecord::MemberReference) && depth < DirectDepth) {
                int32_t id;
                std::memcpy(&id, data + pos + 1, 4);
                pos += 5;
                if (id <= 0) Declined();
                Await(id, *step.type, value, depth + 1, false, -1);
                continue;
            }
            pos_ = pos;
            DirectValue(*step.type, value, depth);
            pos = pos_;
        } else {
            pos_ = pos;
            DirectValue(*step.type, value, depth);
            pos = pos_;
        }
    }
    pos_ = pos;
}

// A member's value that is not a primitive: null, a reference or an object inline.
void NrbfReader::DirectValue(const FieldType& type, void* value, int depth) {
    uint32_t at = static_cast<uint32_t>(pos_);
    uint8_t r = U8("a member value");
    while (r == static_cast<uint8_t>(NrbfRecord::BinaryLibrary)) {
        ReadLibrary(at);
        at = static_cast<uint32_t>(pos_);
        r = U8("a member value");
    }
    if (NrbfShapes::PrimitiveOf(type.kind) != NrbfPrimitive::None) Declined();
    if (r == static_cast<uint8_t>(NrbfRecord::MemberReference)) {
        Refer(I32("a MemberReference record"), type, value, depth + 1);
    } else if (r == static_cast<uint8_t>(NrbfRecord::ObjectNull)) {
        if (type.kind != FieldKind::Optional) Declined();
        type.optionalReset(value);
    } else {
        if (!IsObjectRecord(r)) Declined();
        DirectObject(r, at, type, value, depth + 1, true);
    }
}

// Object record `r` (its id not read yet) for the field `value`.
void NrbfReader::DirectObject(uint8_t r, uint32_t at, const FieldType& type, void* value, int depth, bool use) {
    const FieldType* t = &type;
    if (t->kind == FieldKind::Optional) {
        value = t->optionalGet(value) ? t->optionalGet(value) : t->optionalEmplace(value);
        t = t->element;
    }
    if (depth > DirectDepth) Declined();
    switch (t->kind) {
    case FieldKind::String: {
        if (r != static_cast<uint8_t>(NrbfRecord::BinaryObjectString)) Declined();
        const int32_t id = I32("a BinaryObjectString record");
        const uint32_t textAt = static_cast<uint32_t>(pos_);
        const std::string_view text = ReadText("a string");
        Claim(id, Seen::String, textAt);
        Spend(1, at);
        SpendText(text.size(), at);
        static_cast<std::string*>(value)->assign(text);
        return;
    }
    case FieldKind::Record:
        DirectRecord(r, at, *t, value, depth, use);
        return;
    case FieldKind::List:
        if (t->growable)
            DirectList(r, at, *t, value, depth);
        else
            DirectArray(r, at, *t, value, -1, depth);
        return;
    default:
        if (t->kind != FieldKind::Enum && !IsVectorKind(t->kind)) Declined();
        DirectValueClass(r, at, *t, value);
        return;
    }
}

uint32_t NrbfReader::DirectClass(uint8_t r, uint32_t at, int32_t& id) {
    if (!IsClassRecord(r)) Declined();
    id = I32("a class record");
    uint32_t meta;
    if (r == static_cast<uint8_t>(NrbfRecord::ClassWithId)) {
        const int32_t metadataId = I32("a ClassWithId record");
        const uint32_t slot = metadataId ? IdSlot(metadataId) : 0;
        if ((slot & 7) != static_cast<uint32_t>(Seen::Class)) Declined();
        meta = slot >> SeenBits;
    } else {
        meta = ReadClassMeta(r, at);
    }
    Claim(id, Seen::Class, meta);
    return meta;
}

void NrbfReader::DirectRecord(uint8_t r, uint32_t at, const FieldType& type, void* record, int depth, bool use) {
    int32_t id = 0;
    ClassMeta& meta = *metaIndex_[DirectClass(r, at, id)];
    if (meta.planFor == &type) { // matched before, and the layout settled
        Spend(use + meta.plan.size(), at);
        RunPlan(meta, static_cast<char*>(record), depth);
        return;
    }
    RecordLayout& layout = Layout(type, record); // stays put while nested records add layouts: a deque
    Object o{};
    o.at = at;
    o.id = id;
    Match(meta, *layout.shape, o);
    if (use) Spend(1, at);
    if (layout.fields.Settled()) {
        const std::vector<FieldSlot>& offsets = layout.fields.Offsets();
        Spend(offsets.size(), at);
        Plan(meta, type, offsets);
        RunPlan(meta, static_cast<char*>(record), depth);
        return;
    }
    std::vector<FieldSlot>& slots = ReflectedFields(type, record, depth);
    if (slots.size() != layout.shape->memberNames.size()) Declined();
    layout.fields.Learn(record, slots);
    Spend(slots.size(), at);
    DirectMembers(meta, slots.data(), nullptr, depth);
}

NrbfReader::ClassMeta& NrbfReader::DirectMatched(uint8_t r, uint32_t at, const NrbfClassShape& shape) {
    int32_t id = 0;
    ClassMeta& meta = *metaIndex_[DirectClass(r, at, id)];
    Object o{};
    o.at = at;
    o.id = id;
    Match(meta, shape, o);
    Spend(1, at);
    return meta;
}

// A growable list's object: its items array is referred to, and its size says how much of it is the list.
void NrbfReader::DirectList(uint8_t r, uint32_t at, const FieldType& listType, void* list, int depth) {
    ClassMeta& meta = DirectMatched(r, at, shapes_.Class(listType));
    int32_t size = -1;
    int32_t items = 0;
    for (size_t i = 0; i < meta.sizes.size(); ++i) {
        if (const size_t bytes = meta.sizes[i]) {
            Need(bytes, "a primitive value");
            if (meta.fieldOf[i] == 1) std::memcpy(&size, bytes_.data() + pos_, 4); // items, size, version
            pos_ += bytes;
        } else {
            if (U8("a member value") != static_cast<uint8_t>(NrbfRecord::MemberReference)) Declined();
            items = I32("a MemberReference record");
        }
    }
    if (size < 0 || items <= 0 || depth > DirectDepth) Declined();
    Await(items, listType, list, depth + 1, true, size);
}

// The array record of a list: of primitives, of strings or of records.
void NrbfReader::DirectArray(uint8_t r, uint32_t at, const FieldType& listType, void* list, int64_t take, int depth) {
    const FieldType& element = *listType.element;
    const NrbfPrimitive p = NrbfShapes::PrimitiveOf(element.kind);
    if (p != NrbfPrimitive::None) {
        if (r != static_cast<uint8_t>(NrbfRecord::ArraySinglePrimitive)) Declined();
        const int32_t id = I32("an ArraySinglePrimitive record");
        const auto length = static_cast<uint32_t>(Length("an array length"));
        const auto primitive = static_cast<NrbfPrimitive>(U8("an ArraySinglePrimitive record"));
        const size_t size = NrbfPrimitiveSize(primitive);
        if (primitive != p || length > (bytes_.size() - pos_) / size || take > static_cast<int64_t>(length)) {
            Declined();
        }
        Claim(id, Seen::Other, 0);
        const char* data = bytes_.data() + pos_;
        pos_ += length * size;
        const size_t n = take < 0 ? length : static_cast<size_t>(take);
        Spend(1, at);
        Spend(n, at);
        listType.listResize(list, n);
        if (element.kind == FieldKind::Bool) {
            for (size_t i = 0; i < n; ++i) {
                const auto b = static_cast<uint8_t>(data[i]);
                if (b > 1) Declined();
                *static_cast<bool*>(listType.listAt(list, i)) = b != 0;
            }
        } else if (n) {
            std::memcpy(listType.listAt(list, 0), data, n * size);
        }
        return;
    }
    const bool text = NrbfHeld(element).kind == FieldKind::String;
    int32_t id = 0;
    uint32_t length = 0;
    if (text) {
        if (r != static_cast<uint8_t>(NrbfRecord::ArraySingleString)) Declined();
        id = I32("an ArraySingleString record");
        length = static_cast<uint32_t>(Length("an array length"));
    } else {
        if (r != static_cast<uint8_t>(NrbfRecord::BinaryArray)) Declined();
        id = I32("a BinaryArray record");
        if (U8("a BinaryArray record") != static_cast<uint8_t>(NrbfArrayShape::Single)) Declined();
        if (I32("a BinaryArray record") != 1) Declined();
        length = static_cast<uint32_t>(Length("an array length"));
        if (U8("a BinaryArray record") != static_cast<uint8_t>(NrbfBinaryType::Class)) Declined();
        const std::string_view elementClass = ReadText("an array's element class");
        const int32_t library = I32("an array's element library id");
        if (elementClass != shapes_.Member(element, "an element").className) Declined();
        CheckLibrary(library, at, "an array");
    }
    if (take > static_cast<int64_t>(length)) Declined();
    Claim(id, Seen::Other, 0);
    const size_t n = take < 0 ? length : static_cast<size_t>(take);
    Spend(1, at);
    Spend(n, at);
    listType.listResize(list, n);
    size_t index = 0;
    while (index < length) {
        uint32_t vat = static_cast<uint32_t>(pos_);
        uint8_t v = U8("a member value");
        while (v == static_cast<uint8_t>(NrbfRecord::BinaryLibrary)) {
            ReadLibrary(vat);
            vat = static_cast<uint32_t>(pos_);
            v = U8("a member value");
        }
        size_t nulls = 0;
        if (v == static_cast<uint8_t>(NrbfRecord::ObjectNull))
            nulls = 1;
        else if (v == static_cast<uint8_t>(NrbfRecord::ObjectNullMultiple256))
            nulls = U8("an ObjectNullMultiple256 record");
        else if (v == static_cast<uint8_t>(NrbfRecord::ObjectNullMultiple))
            nulls = static_cast<size_t>(Length("a null count"));
        else
            nulls = SIZE_MAX; // not a null
        if (nulls != SIZE_MAX) {
            if (nulls == 0 || nulls > length - index) Declined();
            if (index < n) {
                if (element.kind != FieldKind::Optional) Declined();
                for (size_t k = index; k < std::min(n, index + nulls); ++k)
                    element.optionalReset(listType.listAt(list, k));
            }
            index += nulls;
            continue;
        }
        if (index >= n) {
            // The spare room of a list: nulls, or for value types their defaults inline, read and not filled.
            if (!IsClassRecord(v)) Declined();
            int32_t spare = 0;
            const ClassMeta& meta = *metaIndex_[DirectClass(v, vat, spare)];
            if (meta.values) Declined();
            for (const uint8_t size : meta.sizes) {
                Need(size, "a primitive value");
                pos_ += size;
            }
            ++index;
            continue;
        }
        void* slot = listType.listAt(list, index);
        if (v == static_cast<uint8_t>(NrbfRecord::MemberReference) && element.kind == FieldKind::Record) {
            const int32_t ref = I32("a MemberReference record");
            if (ref <= 0 || depth + 2 > DirectDepth) Declined();
            Await(ref, element, slot, depth + 2, false, -1);
        } else if (v == static_cast<uint8_t>(NrbfRecord::MemberReference)) {
            Refer(I32("a MemberReference record"), element, slot, depth + 2);
        } else {
            if (!IsObjectRecord(v)) Declined();
            DirectObject(v, vat, element, slot, depth + 2, true);
        }
        ++index;
    }
}

// An enum or a vector: a value type written inline, its members 32-bit primitives.
void NrbfReader::DirectValueClass(uint8_t r, uint32_t at, const FieldType& type, void* value) {
    ClassMeta& meta = DirectMatched(r, at, shapes_.Class(type));
    const size_t count = meta.sizes.size();
    Need(4 * count, "a primitive value");
    const char* from = bytes_.data() + pos_;
    if (type.kind == FieldKind::Enum) {
        int32_t e;
        std::memcpy(&e, from, 4);
        type.enumSet(value, e);
    } else {
        for (size_t j = 0; j < count; ++j)
            std::memcpy(static_cast<char*>(value) + 4 * meta.fieldOf[j], from + 4 * j, 4);
    }
    pos_ += 4 * count;
}

} // namespace Engine::detail
