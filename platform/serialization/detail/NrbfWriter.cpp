#include "platform/serialization/detail/NrbfWriter.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/reflect/Fields.h"
#include "platform/serialization/NrbfError.h"
#include "platform/serialization/detail/NrbfBudget.h"
#include "platform/serialization/detail/Utf8.h"

namespace Engine::detail {
namespace {

static_assert(std::endian::native == std::endian::little, "the format is little-endian; so is every target we build");

// The backing array's length after `size` additions to a new list: the growth rule of the platform's list.
size_t Capacity(size_t size) {
    if (size == 0) return 0;
    size_t c = 4;
    while (c < size)
        c *= 2;
    return c;
}

} // namespace

int32_t NrbfWriter::Next() {
    if (nextId_ == std::numeric_limits<int32_t>::max()) throw NrbfError("the record has too many objects for one file");
    return nextId_++;
}

void NrbfWriter::Text(std::string_view s) {
    if (s.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw NrbfError("a text is too long");
    uint32_t n = static_cast<uint32_t>(s.size());
    // The length goes out 7 bits a byte, low bits first, with the high bit set while more follow:
    // 300 becomes AC 02. The loop runs at least once, so an empty text still gets its single 0
    // byte.
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        U8(b);
    } while (n);
    Raw(s.data(), s.size());
}

namespace {
__extension__ using Wide = unsigned __int128;

uint64_t Load8(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

uint64_t Load4(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Both halves of a full product folded together: each output bit depends on most input bits.
uint64_t Fold(uint64_t a, uint64_t b) {
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

// Sixteen bytes a step, and the last sixteen (or fewer) read as two overlapping words, so a short text
// costs a multiply or two. Equal texts are still compared whole: the hash only picks the slot.
uint64_t HashText(std::string_view s) {
    constexpr uint64_t K0 = 0xa0761d6478bd642full, K1 = 0xe7037ed1a0b428dbull, K2 = 0x8ebc6af09c88c6e3ull;
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t h = K0 ^ n;
    uint64_t a = 0, b = 0;
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16)
            h = Fold(Load8(p + i) ^ K1, Load8(p + i + 8) ^ h);
        a = Load8(p + n - 16);
        b = Load8(p + n - 8);
    } else if (n >= 8) {
        a = Load8(p);
        b = Load8(p + n - 8);
    } else if (n >= 4) {
        a = Load4(p);
        b = Load4(p + n - 4);
    } else if (n > 0) {
        a = static_cast<uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
            static_cast<uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 | static_cast<unsigned char>(p[n - 1]);
    }
    return Fold(a ^ K1, b ^ h ^ K2);
}
} // namespace

// The table's storage is kept per thread for the next record, so a save does not ask for fresh pages.
NrbfWriter::NrbfWriter(std::string libraryName)
    : shapes_(std::move(libraryName)), strings_(*[] {
          static thread_local std::vector<StringSlot> table;
          return &table;
      }()) {
    // Slots left by the previous writer index that writer's texts_, so they must be emptied. As
    // the table belongs to the thread, only one writer may be in use on a thread at a time.
    std::fill(strings_.begin(), strings_.end(), StringSlot{});
}

NrbfWriter::~NrbfWriter() {
    if (strings_.size() > (size_t{1} << 20)) strings_ = {}; // a huge record's table is not worth keeping
}

int32_t* NrbfWriter::FindString(std::string_view s, uint32_t hash) {
    // With no texts the table may have no slots either, and the mask below would wrap around.
    // Otherwise its size is a power of two, as the mask requires.
    if (texts_.empty()) return nullptr;
    const size_t mask = strings_.size() - 1;
    // Linear probing. KeepString leaves at least half the slots empty, so the search meets an
    // empty one and ends.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const StringSlot slot = strings_[i];
        if (slot.index == 0) return nullptr;
        auto& [text, id] = texts_[slot.index - 1];
        if (slot.hash == hash && text == s) return &id;
    }
}

void NrbfWriter::Place(uint32_t hash, uint32_t index) {
    const size_t mask = strings_.size() - 1;
    size_t i = hash & mask;
    while (strings_[i].index != 0)
        i = (i + 1) & mask;
    strings_[i] = {hash, index};
}

void NrbfWriter::KeepString(std::string_view s, uint32_t hash, int32_t id) {
    texts_.emplace_back(s, id);
    if (texts_.size() * 2 > strings_.size()) {
        strings_.assign(std::max<size_t>(1024, strings_.size() * 2), StringSlot{});
        for (uint32_t i = 0; i < texts_.size(); ++i)
            Place(static_cast<uint32_t>(HashText(texts_[i].first)), i + 1);
        return;
    }
    Place(hash, static_cast<uint32_t>(texts_.size()));
}

NrbfWriter::RecordLayout& NrbfWriter::Layout(const FieldType& type, void* record) {
    for (RecordLayout& l : recordShapes_) {
        if (&l.fields.Type() == &type) return l;
    }
    return recordShapes_.emplace_back(RecordLayout{FieldLayout(type), &shapes_.Class(type, record), {}, 0});
}

std::string NrbfWriter::Write(const FieldType& rootType, const void* root) {
    // Sized like this thread's last output, so a record saved again is written without regrowing.
    static thread_local size_t lastSize = 0;
    out_.resize(std::max(size_t{1} << 12, lastSize + lastSize / 8));
    U8(static_cast<uint8_t>(NrbfRecord::SerializedStreamHeader));
    I32(1);  // root id
    I32(-1); // header id
    I32(1);  // major version
    I32(0);  // minor version
    // Every object is queued once and every new text kept once, so the last record's counts size both.
    static thread_local size_t lastObjects = 0;
    static thread_local size_t lastTexts = 0;
    queue_.reserve(lastObjects);
    texts_.reserve(lastTexts);
    queue_.push_back({Next(), Job::Record, &rootType, root});
    while (head_ < queue_.size()) {
        const Pending p = queue_[head_++]; // a copy: writing it may queue more and move the queue
        WriteObject(p);
    }
    U8(static_cast<uint8_t>(NrbfRecord::MessageEnd));
    out_.resize(used_);
    lastSize = used_;
    lastObjects = queue_.size();
    lastTexts = texts_.size();
    return std::move(out_);
}

void NrbfWriter::EnsureLibrary() {
    if (libraryId_) return;
    if (shapes_.Library().empty() || !IsValidUtf8(shapes_.Library())) {
        throw NrbfError("the library name is empty or not valid UTF-8");
    }
    libraryId_ = Next();
    U8(static_cast<uint8_t>(NrbfRecord::BinaryLibrary));
    I32(libraryId_);
    Text(shapes_.Library());
}

void NrbfWriter::Defer(Job job, const FieldType& type, const void* value) {
    // The id is settled now and the object follows later under it. Only the address of the value
    // is queued, and deferring instead of recursing keeps the stack flat however deeply records
    // nest.
    const int32_t id = Next();
    U8(static_cast<uint8_t>(NrbfRecord::MemberReference));
    I32(id);
    queue_.push_back({id, job, &type, value});
}

void NrbfWriter::WriteObject(const Pending& p) {
    switch (p.job) {
    case Job::Record:
        WriteRecord(p.id, *p.type, p.value);
        return;
    case Job::Array:
        WriteArray(p.id, *p.type, p.value, p.type->listSize(p.value));
        return;
    case Job::ListItems:
        WriteArray(p.id, *p.type, p.value, Capacity(p.type->listSize(p.value)));
        return;
    case Job::List: {
        const NrbfClassShape& shape = shapes_.Class(*p.type);
        WriteClassHeader(p.id, shape);
        const size_t size = p.type->listSize(p.value);
        if (size > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2)) {
            throw NrbfError("a list of " + std::to_string(size) + " items is too long for one file");
        }
        if (size == 0) {
            // Every new list shares the platform's one empty array, so all empty lists refer to one object.
            auto [it, fresh] = emptyItems_.try_emplace(p.type, 0);
            if (fresh) {
                Defer(Job::ListItems, *p.type, p.value);
                it->second = queue_.back().id;
            } else {
                U8(static_cast<uint8_t>(NrbfRecord::MemberReference));
                I32(it->second);
            }
        } else {
            Defer(Job::ListItems, *p.type, p.value);
        }
        I32(static_cast<int32_t>(size)); // _size
        I32(static_cast<int32_t>(size)); // _version: one change per added item
        return;
    }
    }
}

int32_t NrbfWriter::WriteClassHeader(int32_t id, const NrbfClassShape& shape) {
    for (const auto& [known, metadataId] : metadata_) {
        if (known != &shape) continue;
        U8(static_cast<uint8_t>(NrbfRecord::ClassWithId));
        I32(id);
        I32(metadataId);
        return metadataId;
    }
    bool needsLibrary = !shape.system;
    for (const NrbfMemberType& m : shape.memberTypes)
        needsLibrary |= m.binary == NrbfBinaryType::Class;
    if (needsLibrary) EnsureLibrary();
    U8(static_cast<uint8_t>(shape.system ? NrbfRecord::SystemClassWithMembersAndTypes
                                         : NrbfRecord::ClassWithMembersAndTypes));
    I32(id);
    Text(shape.name);
    I32(static_cast<int32_t>(shape.memberNames.size()));
    for (const std::string& name : shape.memberNames)
        Text(name);
    for (const NrbfMemberType& m : shape.memberTypes)
        U8(static_cast<uint8_t>(m.binary));
    for (const NrbfMemberType& m : shape.memberTypes) {
        switch (m.binary) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            U8(static_cast<uint8_t>(m.primitive));
            break;
        case NrbfBinaryType::SystemClass:
            Text(m.className);
            break;
        case NrbfBinaryType::Class:
            Text(m.className);
            I32(libraryId_);
            break;
        default:
            break;
        }
    }
    if (!shape.system) I32(libraryId_);
    metadata_.emplace_back(&shape, id);
    return id;
}

void NrbfWriter::WriteRecord(int32_t id, const FieldType& type, const void* record) {
    void* r = const_cast<void*>(record); // reflection visits mutable fields; the writer only reads them
    RecordLayout& layout = Layout(type, r);
    const NrbfClassShape& shape = *layout.shape;
    if (layout.fields.Settled()) {
        if (layout.metadataId) {
            U8(static_cast<uint8_t>(NrbfRecord::ClassWithId));
            I32(id);
            I32(layout.metadataId);
        } else {
            layout.metadataId = WriteClassHeader(id, shape);
        }
        WritePlan(layout, r);
        return;
    }
    fields_.slots.clear();
    type.reflect(r, fields_);
    if (fields_.slots.size() != shape.memberNames.size()) {
        throw NrbfError("the fields of " + shape.name + " differ between two instances");
    }
    layout.fields.Learn(r, fields_.slots);
    WriteClassHeader(id, shape);
    for (const FieldSlot& f : fields_.slots)
        WriteMember(*f.type, f.value, f.name);
}

void NrbfWriter::WritePlan(RecordLayout& layout, void* record) {
    if (layout.plan.empty()) {
        for (const FieldSlot& f : layout.fields.Offsets()) {
            Op op = Op::Other;
            switch (f.type->kind) {
            case FieldKind::Bool:
                op = Op::Bool;
                break;
            case FieldKind::Byte:
                op = Op::Byte;
                break;
            case FieldKind::Int:
            case FieldKind::Float:
                op = Op::Four;
                break;
            case FieldKind::Int64:
            case FieldKind::Double:
                op = Op::Eight;
                break;
            case FieldKind::String:
                op = Op::String;
                break;
            case FieldKind::Record:
                op = Op::Record;
                break;
            default:
                break;
            }
            layout.plan.push_back({op, &f});
        }
    }
    for (const Step& step : layout.plan) {
        const FieldSlot& f = *step.slot;
        const void* value = FieldLayout::At(record, f);
        switch (step.op) {
        case Op::Bool:
            U8(*static_cast<const bool*>(value) ? 1 : 0);
            break;
        case Op::Byte:
            U8(*static_cast<const uint8_t*>(value));
            break;
        case Op::Four:
            std::memcpy(Room(4), value, 4);
            break;
        case Op::Eight:
            std::memcpy(Room(8), value, 8);
            break;
        case Op::String:
            WriteString(*static_cast<const std::string*>(value), f.name);
            break;
        case Op::Record:
            Defer(Job::Record, *f.type, value);
            break;
        case Op::Other:
            WriteMember(*f.type, value, f.name);
            break;
        }
    }
}

void NrbfWriter::WritePrimitive(FieldKind kind, const void* value) {
    switch (kind) {
    case FieldKind::Bool:
        U8(*static_cast<const bool*>(value) ? 1 : 0);
        return;
    case FieldKind::Byte:
        U8(*static_cast<const uint8_t*>(value));
        return;
    case FieldKind::Int:
    case FieldKind::Float:
        std::memcpy(Room(4), value, 4);
        return;
    default:
        std::memcpy(Room(8), value, 8);
        return;
    }
}

void NrbfWriter::WriteMember(const FieldType& type, const void* value, const char* name) {
    switch (type.kind) {
    case FieldKind::Bool:
    case FieldKind::Byte:
    case FieldKind::Int:
    case FieldKind::Int64:
    case FieldKind::Float:
    case FieldKind::Double:
        WritePrimitive(type.kind, value);
        return;
    case FieldKind::String:
        WriteString(*static_cast<const std::string*>(value), name);
        return;
    // The record's shape has checked every field type, so only forms the format holds arrive here.
    case FieldKind::Optional: {
        const void* held = type.optionalGet(const_cast<void*>(value));
        if (!held) {
            U8(static_cast<uint8_t>(NrbfRecord::ObjectNull));
            return;
        }
        WriteMember(*type.element, held, name);
        return;
    }
    case FieldKind::Record:
        Defer(Job::Record, type, value);
        return;
    case FieldKind::List:
        Defer(type.growable ? Job::List : Job::Array, type, value);
        return;
    case FieldKind::Enum:
        WriteValueClass(type, value);
        return;
    default:
        if (IsVectorKind(type.kind)) {
            WriteValueClass(type, value);
            return;
        }
        throw NrbfError(std::string("field '") + name + "' has no MS-NRBF form");
    }
}

void NrbfWriter::WriteValueClass(const FieldType& type, const void* value) {
    const NrbfClassShape& shape = shapes_.Class(type);
    // Value classes take negative ids from the shared counter: when Next() gives 7 the id is -7,
    // and no other object shares it.
    WriteClassHeader(-Next(), shape);
    if (!value) {
        std::memset(Room(4 * shape.memberNames.size()), 0, 4 * shape.memberNames.size()); // a list's spare room
    } else if (type.kind == FieldKind::Enum) {
        I32(type.enumGet(value));
    } else {
        // The vector kinds are packed 32-bit members in declaration order (glm and Color alike).
        Raw(value, 4 * shape.memberNames.size());
    }
}

void NrbfWriter::WriteString(std::string_view s, const char* name) {
    // Equal texts become one object, as one string instance does on the platform, as long as the file
    // stays within the text a reader takes from its bytes; past that a text is written again.
    const uint32_t hash = static_cast<uint32_t>(HashText(s));
    const int32_t* known = FindString(s, hash);
    textSpent_ += s.size();
    if (known && textSpent_ <= NrbfBudget::Text(used_ + 5)) {
        U8(static_cast<uint8_t>(NrbfRecord::MemberReference));
        I32(*known);
        return;
    }
    if (!known && !IsValidUtf8(s)) throw NrbfError(std::string("field '") + name + "': the text is not valid UTF-8");
    const int32_t id = Next();
    if (!known) KeepString(s, hash, id);
    U8(static_cast<uint8_t>(NrbfRecord::BinaryObjectString));
    I32(id);
    Text(s);
}

void NrbfWriter::Nulls(size_t count) {
    while (count) {
        // A record of several nulls stands for them all in a few bytes: as many as the bytes so far allow
        // (a record of two bytes at least follows), and one null a byte when none are left.
        const size_t allowed = NrbfBudget::NullRuns(used_ + 2);
        const size_t run = std::min(count, allowed > nullsSpent_ ? allowed - nullsSpent_ : 0);
        if (run <= 1) {
            U8(static_cast<uint8_t>(NrbfRecord::ObjectNull));
            --count;
            continue;
        }
        if (run < 256) {
            U8(static_cast<uint8_t>(NrbfRecord::ObjectNullMultiple256));
            U8(static_cast<uint8_t>(run));
        } else {
            U8(static_cast<uint8_t>(NrbfRecord::ObjectNullMultiple));
            I32(static_cast<int32_t>(run));
        }
        nullsSpent_ += run;
        count -= run;
    }
}

void NrbfWriter::WriteArray(int32_t id, const FieldType& listType, const void* list, size_t length) {
    const FieldType& element = *listType.element;
    void* l = const_cast<void*>(list);
    const size_t count = listType.listSize(list);
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw NrbfError("a list of " + std::to_string(count) + " items is too long for one file");
    }
    if (const NrbfPrimitive p = NrbfShapes::PrimitiveOf(element.kind); p != NrbfPrimitive::None) {
        U8(static_cast<uint8_t>(NrbfRecord::ArraySinglePrimitive));
        I32(id);
        I32(static_cast<int32_t>(length));
        U8(static_cast<uint8_t>(p));
        const size_t size = NrbfPrimitiveSize(p);
        if (element.kind == FieldKind::Bool) {
            for (size_t i = 0; i < count; ++i)
                WritePrimitive(element.kind, listType.listAt(l, i));
        } else if (count) {
            Raw(listType.listAt(l, 0), count * size); // vectors are contiguous
        }
        std::memset(Room((length - count) * size), 0, (length - count) * size);
        return;
    }
    const FieldType& held = NrbfHeld(element);
    if (held.kind == FieldKind::String) {
        U8(static_cast<uint8_t>(NrbfRecord::ArraySingleString));
        I32(id);
        I32(static_cast<int32_t>(length));
    } else {
        const NrbfMemberType elementType = shapes_.Member(element, "a list element");
        EnsureLibrary();
        U8(static_cast<uint8_t>(NrbfRecord::BinaryArray));
        I32(id);
        U8(static_cast<uint8_t>(NrbfArrayShape::Single));
        I32(1); // rank
        I32(static_cast<int32_t>(length));
        U8(static_cast<uint8_t>(NrbfBinaryType::Class));
        Text(elementType.className);
        I32(libraryId_);
    }
    size_t nulls = 0;
    for (size_t i = 0; i < count; ++i) {
        const void* value = listType.listAt(l, i);
        if (element.kind == FieldKind::Optional) {
            value = element.optionalGet(const_cast<void*>(value));
            if (!value) {
                ++nulls;
                continue;
            }
        }
        Nulls(nulls);
        nulls = 0;
        if (held.kind == FieldKind::String) {
            WriteString(*static_cast<const std::string*>(value), "a list element");
        } else if (held.kind == FieldKind::Record) {
            Defer(Job::Record, held, value);
        } else {
            WriteValueClass(held, value);
        }
    }
    if (held.kind == FieldKind::String || held.kind == FieldKind::Record) {
        Nulls(nulls + (length - count));
        return;
    }
    for (size_t i = count; i < length; ++i)
        WriteValueClass(held, nullptr);
}

} // namespace Engine::detail
