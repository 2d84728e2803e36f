#include "platform/serialization/RecordJson.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/JsonPointer.h"
#include "platform/reflect/FieldLayout.h"
#include "platform/reflect/Fields.h"
#include "platform/serialization/detail/JsonScanner.h"
#include "platform/serialization/detail/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine {
namespace {

// Where a value sits, built on the stack as the writer descends; turned into a JSON pointer on failure.
struct Where {
    const Where* parent = nullptr;
    const char* key = nullptr; // a member; else an element index
    size_t index = 0;
};

std::string Pointer(const Where* w) {
    if (!w || (!w->parent && !w->key)) return "";
    return Pointer(w->parent) + "/" + (w->key ? JsonPointer::Token(w->key) : std::to_string(w->index));
}

[[noreturn]] void FailAt(const Where* w, const std::string& problem) {
    const std::string p = Pointer(w);
    throw RecordJsonError((p.empty() ? std::string("the record") : "field " + p) + ": " + problem);
}

int VectorSize(FieldKind kind) {
    switch (kind) {
    case FieldKind::Vec2:
    case FieldKind::Vec2Int:
        return 2;
    case FieldKind::Vec3:
        return 3;
    default:
        return 4;
    }
}

// Every vector kind is packed 32-bit components in the order the files use (glm::quat keeps x, y, z, w).
static_assert(sizeof(glm::quat) == 16 && sizeof(Color) == 16 && sizeof(glm::ivec2) == 8);

// Writes the text straight from the fields, without a document in between; the text is what a JSON
// library's dump() makes of the same values, but for numbers, which come in their shortest
// exact form (a float 0.8 as 0.8, a whole number without ".0").
class TextWriter {
public:
    std::string Finish() {
        out_.resize(used_);
        return std::move(out_);
    }

    void Value(const FieldType& type, const void* value, const Where* w) {
        switch (type.kind) {
        case FieldKind::Bool:
            Put(*static_cast<const bool*>(value) ? "true" : "false");
            return;
        case FieldKind::Byte:
            Number(*static_cast<const uint8_t*>(value));
            return;
        case FieldKind::Int:
            Number(*static_cast<const int32_t*>(value));
            return;
        case FieldKind::Int64:
            Number(*static_cast<const int64_t*>(value));
            return;
        case FieldKind::Enum:
            Number(type.enumGet(value));
            return;
        case FieldKind::Float:
            Real(*static_cast<const float*>(value), w);
            return;
        case FieldKind::Double:
            Real(*static_cast<const double*>(value), w);
            return;
        case FieldKind::String:
            Text(*static_cast<const std::string*>(value), w);
            return;
        case FieldKind::Optional: {
            const void* held = type.optionalGet(const_cast<void*>(value));
            if (held)
                Value(*type.element, held, w);
            else
                Put("null");
            return;
        }
        case FieldKind::List: {
            void* list = const_cast<void*>(value);
            const size_t n = type.listSize(list);
            Put('[');
            for (size_t i = 0; i < n; ++i) {
                if (i) Put(',');
                const Where here{w, nullptr, i};
                Value(*type.element, type.listAt(list, i), &here);
            }
            Put(']');
            return;
        }
        case FieldKind::Record: {
            if (depth_ == fields_.size()) fields_.emplace_back();
            FieldCollector& fields = fields_[depth_];
            fields.slots.clear();
            type.reflect(const_cast<void*>(value), fields);
            ++depth_;
            std::vector<Key>& keys = KeysOf(type);
            Put('{');
            for (size_t i = 0; i < fields.slots.size(); ++i) {
                const FieldSlot& f = fields.slots[i];
                PutKey(KeyText(keys, i, f.name, w));
                const Where here{w, f.name, 0};
                Value(*f.type, f.value, &here);
            }
            Put('}');
            --depth_;
            return;
        }
        case FieldKind::Ref:
            FailAt(w, "a reference to a scene object has no JSON form");
        case FieldKind::Vec2Int: {
            const auto& v = *static_cast<const glm::ivec2*>(value);
            Put('[');
            Number(v.x);
            Put(',');
            Number(v.y);
            Put(']');
            return;
        }
        default: {
            const auto* c = static_cast<const float*>(value);
            Put('[');
            for (int i = 0; i < VectorSize(type.kind); ++i) {
                if (i) Put(',');
                const Where here{w, nullptr, static_cast<size_t>(i)};
                Real(c[i], &here);
            }
            Put(']');
            return;
        }
        }
    }

private:
    // A member's name as the text writes it ("name":, with the comma before it but for the first), made
    // once per field of a record type; `text` is padded with zeros to whole 16 bytes, copied whole.
    struct Key {
        const char* name;
        std::string text;
        size_t size = 0;
    };
    std::vector<Key>& KeysOf(const FieldType& type) {
        for (auto& [t, keys] : keys_) {
            if (t == &type) return keys;
        }
        keys_.emplace_back(&type, std::vector<Key>{});
        return keys_.back().second;
    }
    const Key& KeyText(std::vector<Key>& keys, size_t i, const char* name, const Where* w) {
        if (i < keys.size() && keys[i].name == name) [[likely]]
            return keys[i];
        const size_t start = used_;
        if (i) Put(',');
        Text(name, w);
        Put(':');
        std::string text(out_.data() + start, used_ - start);
        used_ = start;
        const size_t size = text.size();
        text.resize((size + 15) / 16 * 16, '\0');
        if (i >= keys.size()) keys.resize(i + 1, Key{nullptr, {}});
        keys[i] = {name, std::move(text), size};
        return keys[i];
    }
    void PutKey(const Key& key) {
        const size_t padded = key.text.size();
        char* const at = Room(padded);
        if (padded == 16)
            std::memcpy(at, key.text.data(), 16); // most names: one copy of a size the compiler knows
        else
            std::copy_n(key.text.data(), padded, at);
        used_ -= padded - key.size;
    }

    char* Room(size_t n) {
        if (n > out_.size() - used_) out_.resize(std::max({out_.size() * 2, used_ + n, size_t{4096}}));
        char* at = out_.data() + used_;
        used_ += n;
        return at;
    }
    void Put(std::string_view s) { std::memcpy(Room(s.size()), s.data(), s.size()); }
    void Put(char c) { *Room(1) = c; }

    // Straight into the output, what the number did not take given back.
    template <class N> void Number(N n) {
        constexpr size_t Most = 32; // the longest integer or shortest real to_chars writes, and more
        char* const at = Room(Most);
        used_ -= static_cast<size_t>(at + Most - std::to_chars(at, at + Most, n).ptr);
    }

    template <class R> void Real(R r, const Where* w) {
        if (!std::isfinite(r)) FailAt(w, "NaN and infinities have no JSON form");
        // "-0" would read back as the integer 0; only a fraction keeps the sign.
        if (r == 0 && std::signbit(r)) Put("-0.0");
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
        // This libc++ (the browser build's) has no floating-point to_chars: the fewest %g digits
        // that read back as the same value.
        else {
            char buf[32];
            for (int digits = 1; digits <= 17; ++digits) {
                std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(r));
                if (static_cast<R>(std::strtod(buf, nullptr)) == r) break;
            }
            Put(buf);
        }
#else
        else if (!Dyadic(r))
            Number(r); // the shortest text that reads back as the same value
#endif
    }

    // A real that is a multiple of 2^-10 from 0.001 to below 10^5 (most authored values) is its exact
    // decimal, written here from two integers without to_chars's search. That is the shortest text when
    // it has no more digits than the type keeps (a text of fewer digits is at least a unit of its last
    // digit away, more than half the real's spacing), and it is fixed notation, as to_chars's choice of
    // the shorter form (fixed on a tie) makes it in that range. False for every other real.
    template <class R> bool Dyadic(R r) {
        const R a = std::fabs(r);
        if (!(a >= static_cast<R>(0.001) && a < static_cast<R>(100000))) return false;
        const R scaled = a * 1024; // exact: a power of two
        const auto n = static_cast<uint64_t>(scaled);
        if (static_cast<R>(n) != scaled) return false;
        const uint64_t whole = n >> 10;
        const auto ths = static_cast<uint32_t>(n & 1023);
        // An odd number of 2^-k has k decimals: the 1024ths reduced, times 5^k.
        static constexpr uint64_t Fives[] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125, 9765625};
        const int decimals = ths ? 10 - std::countr_zero(ths) : 0;
        const uint64_t fraction = ths ? (ths >> (10 - decimals)) * Fives[decimals] : 0;
        auto digitsOf = [](uint64_t v) {
            int d = 1;
            for (uint64_t ten = 10; d < 10 && v >= ten; ten *= 10)
                ++d;
            return d;
        };
        const int fractionDigits = decimals ? digitsOf(fraction) : 0; // without the zeros before them
        const int significant = whole ? digitsOf(whole) + decimals : fractionDigits;
        if (significant > (sizeof(R) == 4 ? 7 : 15)) return false;
        char* const start = Room(32);
        char* p = start;
        if (r < 0) *p++ = '-';
        p = std::to_chars(p, start + 32, whole).ptr;
        if (decimals) {
            *p++ = '.';
            for (int i = fractionDigits; i < decimals; ++i)
                *p++ = '0';
            p = std::to_chars(p, start + 32, fraction).ptr;
        }
        used_ -= static_cast<size_t>(start + 32 - p); // give back what the text did not take
        return true;
    }

    void Text(std::string_view s, const Where* w) {
        if (!detail::IsValidUtf8(s)) FailAt(w, "the text is not valid UTF-8");
        static constexpr char Hex[] = "0123456789abcdef";
        // Room for the worst case: every byte a \u00XX escape.
        char* out = Room(s.size() * 6 + 2);
        char* p = out;
        *p++ = '"';
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c >= 0x20 && c != '"' && c != '\\') {
                *p++ = ch;
                continue;
            }
            *p++ = '\\';
            switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = Hex[c >> 4];
                *p++ = Hex[c & 15];
            }
        }
        *p++ = '"';
        used_ -= static_cast<size_t>((out + s.size() * 6 + 2) - p); // give back what the escapes did not take
    }

    std::string out_ = std::string(Expected(), '\0');
    size_t used_ = 0;
    std::deque<FieldCollector> fields_; // one per depth of nesting, kept for the next record there
    size_t depth_ = 0;
    std::deque<std::pair<const FieldType*, std::vector<Key>>> keys_;

    // Sized like this thread's last text, so a record written again is written without regrowing.
    static size_t& LastSize() {
        static thread_local size_t last = 0;
        return last;
    }
    static size_t Expected() { return std::max(size_t{4096}, LastSize() + LastSize() / 8); }

public:
    ~TextWriter() { LastSize() = used_; }
};

// Fills a record from the scanner's events, without building a document: each value goes straight into its
// field, so text that does not fit the record stops the scan at the first member that is wrong.
class RecordFiller {
    friend class DirectReader; // rounds floats as this does

public:
    RecordFiller(const FieldType& type, void* record) : rootType_(type), root_(record) {
        stack_.reserve(RecordJson::MaxDepth); // Deep() keeps within it, so frames never move
    }

    const std::string& Error() const { return error_; }

    bool null() {
        Slot s;
        if (!Next(s)) return false;
        if (s.type && s.type->kind == FieldKind::Optional) {
            s.type->optionalReset(s.value);
            return true;
        }
        return Wrong(s, "null");
    }
    bool boolean(bool b) {
        Slot s;
        if (!Next(s) || !Unwrap(s)) return false;
        if (!s.type || s.type->kind != FieldKind::Bool) return Wrong(s, "a boolean");
        *static_cast<bool*>(s.value) = b;
        return true;
    }
    bool integer(int64_t n) { return Integer(static_cast<double>(n), static_cast<float>(n), n, true); }
    bool unsigned_integer(uint64_t n) { return Integer(static_cast<double>(n), static_cast<float>(n), 0, false); }
    bool real(double d, std::string_view text) {
        Slot s;
        if (!Next(s) || !Unwrap(s)) return false;
        if (!std::isfinite(d)) return Fail("the number is out of range");
        if (!s.type) return Component(d, NearestFloat(d, text));
        if (s.type->kind == FieldKind::Double) {
            *static_cast<double*>(s.value) = d;
            return true;
        }
        if (s.type->kind == FieldKind::Float) return StoreFloat(static_cast<float*>(s.value), NearestFloat(d, text));
        return Wrong(s, "a number with a fraction or exponent");
    }
    bool string(std::string_view v) {
        Slot s;
        if (!Next(s) || !Unwrap(s)) return false;
        if (!s.type || s.type->kind != FieldKind::String) return Wrong(s, "a string");
        static_cast<std::string*>(s.value)->assign(v);
        return true;
    }
    bool start_object() {
        Slot s;
        if (!Next(s) || !Unwrap(s)) return false;
        if (!s.type || s.type->kind != FieldKind::Record) return Wrong(s, "an object");
        if (!Deep()) return false;
        Frame& f = Push(s);
        KnownType& known = Known(*s.type);
        if (known.layout.Settled()) {
            const std::vector<FieldSlot>& offsets = known.layout.Offsets();
            if (known.lengths.size() != offsets.size()) NameLengths(offsets, known.lengths);
            f.slots = offsets.data();
            f.count = offsets.size();
            f.lengths = known.lengths.data();
            f.record = s.value;
        } else {
            f.fields.slots.clear();
            s.type->reflect(s.value, f.fields);
            known.layout.Learn(s.value, f.fields.slots);
            NameLengths(f.fields.slots, f.ownLengths);
            f.slots = f.fields.slots.data();
            f.count = f.fields.slots.size();
            f.lengths = f.ownLengths.data();
            f.record = nullptr;
        }
        f.seen.assign(f.count, 0);
        return true;
    }
    bool key(std::string_view k) {
        Frame& f = Top();
        // Members usually come in declaration order, so the field after the last one is tried first,
        // here, small enough to inline into the scanner; the search over all fields is out of line.
        const size_t i = f.next;
        if (i < f.count && SameName(f.slots[i].name, f.lengths[i], k) && !f.seen[i]) [[likely]] {
            f.seen[i] = 1;
            f.slot = &f.slots[i]; // the path of a later fault names the field
            f.slotValue = f.record ? FieldLayout::At(f.record, *f.slot) : f.slot->value;
            f.next = i + 1;
            return true;
        }
        return SearchKey(k);
    }
    [[gnu::noinline]] bool SearchKey(std::string_view k) {
        Frame& f = Top();
        f.slot = nullptr;
        const size_t n = f.count;
        for (size_t step = 0; step < n; ++step) {
            const size_t i = f.next + step < n ? f.next + step : f.next + step - n;
            if (!SameName(f.slots[i].name, f.lengths[i], k)) continue;
            if (f.seen[i]) {
                f.key.assign(k);
                return Fail("the member appears twice");
            }
            f.seen[i] = 1;
            f.slot = &f.slots[i]; // the path of a later fault names the field
            f.slotValue = f.record ? FieldLayout::At(f.record, *f.slot) : f.slot->value;
            f.next = i + 1;
            return true;
        }
        f.key.assign(k);
        std::string names;
        for (size_t i = 0; i < n; ++i)
            names += std::string(names.empty() ? "" : ", ") + f.slots[i].name;
        return Fail("the record has no such field" + (names.empty() ? std::string() : "; its fields are: " + names));
    }
    bool end_object() {
        --depth_;
        return true;
    }
    bool start_array() {
        Slot s;
        if (!Next(s) || !Unwrap(s)) return false;
        if (!s.type || (s.type->kind != FieldKind::List && !IsVectorKind(s.type->kind))) return Wrong(s, "an array");
        if (!Deep()) return false;
        Push(s);
        if (s.type->kind == FieldKind::List) s.type->listResize(s.value, 0);
        return true;
    }
    bool end_array() {
        Frame& f = Top();
        if (IsVectorKind(f.type->kind)) {
            const int n = VectorSize(f.type->kind);
            if (f.index != static_cast<size_t>(n)) {
                const size_t got = f.index;
                --depth_; // the fault is the array's, not an element's
                return Fail("expected an array of " + std::to_string(n) + " numbers, got " + std::to_string(got));
            }
            if (f.type->kind == FieldKind::Vec2Int) {
                auto* v = static_cast<glm::ivec2*>(f.value);
                v->x = static_cast<int32_t>(f.components[0]);
                v->y = static_cast<int32_t>(f.components[1]);
            } else {
                auto* c = static_cast<float*>(f.value);
                for (int i = 0; i < n; ++i)
                    c[i] = static_cast<float>(f.components[i]);
            }
        }
        --depth_;
        return true;
    }
    void syntax_error(size_t byte, const char* why) {
        if (error_.empty()) error_ = "not valid JSON at byte " + std::to_string(byte) + ": " + why;
    }

private:
    struct Frame {
        const FieldType* type = nullptr; // a Record, a List or a vector kind
        void* value = nullptr;
        FieldCollector fields;            // Record: its fields, while its type's layout is not settled
        const FieldSlot* slots = nullptr; // Record: `fields`, or the offsets of a settled layout
        size_t count = 0;
        const size_t* lengths = nullptr; // of the slots' names
        std::vector<size_t> ownLengths;  // of `fields`
        void* record = nullptr;          // set when `slots` are offsets in it
        std::vector<uint8_t> seen;       // Record: members already read
        const FieldSlot* slot = nullptr;
        void* slotValue = nullptr;           // the field of `slot`
        size_t next = 0;                     // Record: where the next member's field is looked for first
        std::string key;                     // Record: a member name that matched no field (or a second time)
        size_t index = 0;                    // List, vector: elements so far
        double components[4] = {0, 0, 0, 0}; // vector
    };
    struct Slot {
        const FieldType* type = nullptr; // null: a component of a vector
        void* value = nullptr;
        bool optional = false; // the field is an optional, now holding a value
    };

    std::string Here() const {
        std::string p;
        for (size_t d = 0; d < depth_; ++d) {
            const Frame& f = stack_[d];
            if (f.type->kind == FieldKind::Record) {
                if (f.slot)
                    p += "/" + JsonPointer::Token(f.slot->name);
                else if (!f.key.empty())
                    p += "/" + JsonPointer::Token(f.key);
            } else {
                p += "/" + std::to_string(f.index == 0 ? 0 : f.index - 1);
            }
        }
        return p;
    }

    // A field name holds no NUL, so equal lengths and bytes are equal names (a member's may hold one).
    // Names are short: a plain loop beats a call to memcmp.
    static bool SameName(const char* name, size_t length, std::string_view k) {
        if (length != k.size()) return false;
        for (size_t j = 0; j < length; ++j) {
            if (name[j] != k[j]) return false;
        }
        return true;
    }

    static void NameLengths(const std::vector<FieldSlot>& slots, std::vector<size_t>& lengths) {
        lengths.clear();
        for (const FieldSlot& slot : slots)
            lengths.push_back(std::strlen(slot.name));
    }

    [[gnu::cold, gnu::noinline]] bool Fail(const std::string& problem) {
        if (error_.empty()) {
            const std::string p = Here();
            error_ = (p.empty() ? std::string("the record") : "field " + p) + ": " + problem;
        }
        return false;
    }

    [[gnu::cold, gnu::noinline]] bool Wrong(const Slot& s, const char* got) {
        std::string expected = "a number";
        if (s.type) {
            const bool optional = s.optional || s.type->kind == FieldKind::Optional;
            const FieldType& t = s.type->kind == FieldKind::Optional ? *s.type->element : *s.type;
            switch (t.kind) {
            case FieldKind::Record:
                expected = "an object of fields";
                break;
            case FieldKind::List:
                expected = "an array";
                break;
            case FieldKind::Ref:
                return Fail("a reference to a scene object has no JSON form");
            default:
                if (IsVectorKind(t.kind))
                    expected = "an array of " + std::to_string(VectorSize(t.kind)) + " numbers";
                else
                    expected = t.NameWithArticle();
            }
            if (optional) expected += " or null";
        }
        return Fail("expected " + expected + ", got " + got);
    }

    bool Deep() {
        if (depth_ >= RecordJson::MaxDepth) {
            return Fail("nested deeper than " + std::to_string(RecordJson::MaxDepth) + " arrays and objects");
        }
        return true;
    }

    // A member's field, the common case, inline; elements and the root out of line.
    [[gnu::always_inline]] bool Next(Slot& s) {
        if (depth_ != 0) {
            const Frame& f = Top();
            if (f.type->kind == FieldKind::Record) {
                s = {f.slot->type, f.slotValue};
                return true;
            }
        }
        return NextElement(s);
    }
    [[gnu::noinline]] bool NextElement(Slot& s) {
        if (depth_ == 0) {
            s = {&rootType_, root_};
            return true;
        }
        Frame& f = Top();
        if (f.type->kind == FieldKind::Record) {
            s = {f.slot->type, f.slotValue};
            return true;
        }
        if (f.type->kind == FieldKind::List) {
            f.type->listResize(f.value, f.index + 1);
            s = {f.type->element, f.type->listAt(f.value, f.index)};
            ++f.index;
            return true;
        }
        ++f.index;
        if (f.index > static_cast<size_t>(VectorSize(f.type->kind))) {
            return Fail("expected an array of " + std::to_string(VectorSize(f.type->kind)) + " numbers");
        }
        s = {nullptr, nullptr};
        return true;
    }

    // A value (not null) for an optional field makes the optional hold one.
    bool Unwrap(Slot& s) {
        if (s.type && s.type->kind == FieldKind::Optional) {
            void* held = s.type->optionalGet(s.value);
            s.value = held ? held : s.type->optionalEmplace(s.value);
            s.type = s.type->element;
            s.optional = true;
        }
        return true;
    }

    // The number rounded once to the nearest float; none when that is an infinity. `d` is the double
    // nearest to `text`: rounding it again gives the same float unless it fell on a midpoint between
    // two floats (the one above the largest float included), where only the text can tell the way.
    [[gnu::always_inline]] static std::optional<float> NearestFloat(double d, std::string_view text) {
        const float f = static_cast<float>(d);
        if (static_cast<double>(f) != d) {
            const bool up = static_cast<double>(f) < d;
            const float other = std::nextafter(f, up ? std::numeric_limits<float>::infinity()
                                                     : -std::numeric_limits<float>::infinity());
            // Two neighbouring floats (an infinity as the power of two it stands past) sum exactly.
            auto wide = [](float x) { return std::isinf(x) ? std::copysign(0x1p128, x) : static_cast<double>(x); };
            if (d == (wide(f) + wide(other)) / 2) return FloatOfText(text, d);
        }
        if (std::isinf(f)) return std::nullopt;
        return f;
    }

    static std::optional<float> FloatOfText(std::string_view text, double d) {
        float f = 0;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
        // No floating-point from_chars in this libc++ (the browser build's), which runs in the "C" locale.
        f = std::strtof(std::string(text).c_str(), nullptr);
#else
        if (std::from_chars(text.data(), text.data() + text.size(), f).ec != std::errc()) {
            if (std::fabs(d) > 1) return std::nullopt;
            f = std::copysign(0.0f, static_cast<float>(d)); // below half the smallest float
        }
#endif
        if (std::isinf(f)) return std::nullopt;
        return f;
    }

    bool Component(double d, std::optional<float> single) {
        Frame& f = Top();
        if (f.type->kind == FieldKind::Vec2Int) {
            if (d != std::floor(d) || d < INT32_MIN || d > INT32_MAX) return Fail("expected an integer");
            f.components[f.index - 1] = d;
            return true;
        }
        if (!single) return Fail("the number is out of a float's range");
        f.components[f.index - 1] = *single; // exact: the array's end stores it back as this float
        return true;
    }

    bool StoreFloat(float* out, std::optional<float> single) {
        if (!single) return Fail("the number is out of a float's range");
        *out = *single;
        return true;
    }

    // `approx` and `single` are the integer rounded once to a double and once to a float.
    bool Integer(double approx, float single, int64_t n, bool fitsInt64) {
        Slot s;
        if (!Next(s) || !Unwrap(s)) return false;
        if (!s.type) return Component(approx, single);
        auto ranged = [&](int64_t lo, int64_t hi) {
            if (!fitsInt64 || n < lo || n > hi) return Fail("the integer is out of range");
            return true;
        };
        switch (s.type->kind) {
        case FieldKind::Int:
            if (!ranged(INT32_MIN, INT32_MAX)) return false;
            *static_cast<int32_t*>(s.value) = static_cast<int32_t>(n);
            return true;
        case FieldKind::Int64:
            if (!ranged(INT64_MIN, INT64_MAX)) return false;
            *static_cast<int64_t*>(s.value) = n;
            return true;
        case FieldKind::Byte:
            if (!ranged(0, UINT8_MAX)) return false;
            *static_cast<uint8_t*>(s.value) = static_cast<uint8_t>(n);
            return true;
        case FieldKind::Enum:
            if (!ranged(INT32_MIN, INT32_MAX)) return false;
            s.type->enumSet(s.value, static_cast<int32_t>(n));
            return true;
        case FieldKind::Float:
            return StoreFloat(static_cast<float*>(s.value), single);
        case FieldKind::Double:
            *static_cast<double*>(s.value) = static_cast<double>(approx);
            return true;
        default:
            return Wrong(s, "an integer");
        }
    }

    // Frames stay in place when popped, so their lists keep their room for the next object at that depth.
    Frame& Push(const Slot& s) {
        if (depth_ == stack_.size()) stack_.emplace_back();
        Frame& f = stack_[depth_++];
        f.type = s.type;
        f.value = s.value;
        f.slot = nullptr;
        f.next = 0;
        f.key.clear();
        f.index = 0;
        std::fill(std::begin(f.components), std::end(f.components), 0.0);
        return f;
    }
    Frame& Top() { return stack_[depth_ - 1]; }

    // A record type met in this text: where its fields sit and, once that is settled, its names' lengths.
    struct KnownType {
        explicit KnownType(const FieldType& type) : layout(type) {}
        FieldLayout layout;
        std::vector<size_t> lengths;
    };
    KnownType& Known(const FieldType& type) {
        for (KnownType& known : known_) {
            if (&known.layout.Type() == &type) return known;
        }
        return known_.emplace_back(type);
    }

    const FieldType& rootType_;
    void* root_;
    std::vector<Frame> stack_;    // frames [0, depth_) are open
    std::deque<KnownType> known_; // few record types: a scan beats a hash
    size_t depth_ = 0;
    std::string error_;
};

// Takes the one number or string a DirectReader asks the scanner for.
struct Scalar {
    enum class Kind : uint8_t { Integer, Unsigned, Real } kind = Kind::Integer;
    int64_t whole = 0;     // Integer
    uint64_t large = 0;    // Unsigned
    double value = 0;      // Real
    std::string_view text; // Real: the number's text
    bool null() { return false; }
    bool boolean(bool) { return false; }
    bool integer(int64_t n) {
        kind = Kind::Integer;
        whole = n;
        return true;
    }
    bool unsigned_integer(uint64_t n) {
        kind = Kind::Unsigned;
        large = n;
        return true;
    }
    bool real(double d, std::string_view t) {
        kind = Kind::Real;
        value = d;
        text = t;
        return true;
    }
    bool string(std::string_view) { return false; }
    bool start_object() { return false; }
    bool key(std::string_view) { return false; }
    bool end_object() { return false; }
    bool start_array() { return false; }
    bool end_array() { return false; }
    void syntax_error(size_t, const char*) {}
};

// Reads text laid out as RecordJson::Write lays it out straight into the record: no space between
// tokens, every member in declaration order, no null where a field cannot hold one. Numbers and strings
// go through the scanner's own readers, so what is taken is taken as RecordFiller takes it. Anything
// else is declined (false), with the fields read so far holding what the text gives them and the rest
// untouched: RecordFiller then reads the text from the start, and words any fault.
class DirectReader {
public:
    explicit DirectReader(std::string_view text)
        : text_(text), end_(text.data() + text.size()), scanner_(text, scalar_) {}

    bool Read(const FieldType& type, void* record) {
        const char* p = text_.data();
        return Record(p, type, record, 0) && p == end_;
    }

private:
    // RecordJson::MaxDepth counts objects and arrays; this stays clear of it.
    static constexpr int Deepest = 32;

    // A member's name as the writer writes it ("name":), and for one of at most 16 bytes, those bytes as
    // two words and which of their bytes count, to compare in a few instructions.
    struct Key {
        explicit Key(std::string t) : text(std::move(t)) {
            char padded[16] = {};
            std::memcpy(padded, text.data(), std::min<size_t>(text.size(), 16));
            std::memcpy(words, padded, 16);
            for (size_t i = 0; i < std::min<size_t>(text.size(), 16); ++i)
                masks[i / 8] |= uint64_t{0xFF} << (8 * (i % 8));
        }
        std::string text;
        uint64_t words[2] = {0, 0};
        uint64_t masks[2] = {0, 0};
    };
    // A record type met in this text: where its fields sit, and its members' names.
    struct Known {
        explicit Known(const FieldType& type) : layout(type) {}
        FieldLayout layout;
        std::vector<Key> keys;
    };
    Known& KnownOf(const FieldType& type) {
        for (Known& known : known_) {
            if (&known.layout.Type() == &type) return known;
        }
        return known_.emplace_back(type);
    }

    bool TakeKey(const char*& p, const Key& key) const {
        if (key.text.size() > 16 || end_ - p < 16) return Take(p, key.text);
        uint64_t at[2];
        std::memcpy(at, p, 16);
        if (((at[0] ^ key.words[0]) & key.masks[0]) | ((at[1] ^ key.words[1]) & key.masks[1])) return false;
        p += key.text.size();
        return true;
    }
    bool Take(const char*& p, std::string_view word) const {
        if (static_cast<size_t>(end_ - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0) return false;
        p += word.size();
        return true;
    }

    bool Record(const char*& p, const FieldType& type, void* record, int depth) {
        if (depth > Deepest || p == end_ || *p != '{') return false;
        ++p;
        Known& known = KnownOf(type);
        const FieldSlot* slots = nullptr;
        size_t count = 0;
        void* base = nullptr;
        if (known.layout.Settled()) {
            slots = known.layout.Offsets().data();
            count = known.layout.Offsets().size();
            base = record;
        } else {
            while (fields_.size() <= static_cast<size_t>(depth))
                fields_.emplace_back();
            FieldCollector& fields = fields_[static_cast<size_t>(depth)];
            fields.slots.clear();
            type.reflect(record, fields);
            known.layout.Learn(record, fields.slots);
            slots = fields.slots.data();
            count = fields.slots.size();
        }
        if (known.keys.size() != count) {
            known.keys.clear();
            for (size_t i = 0; i < count; ++i) {
                for (const char* c = slots[i].name; *c; ++c) {
                    if (*c == '"' || *c == '\\' || static_cast<unsigned char>(*c) < 0x20)
                        return false; // written escaped
                }
                // The comma before a member is part of its key: one compare takes both.
                known.keys.emplace_back((i ? ",\"" : "\"") + std::string(slots[i].name) + "\":");
            }
        }
        for (size_t i = 0; i < count; ++i) {
            if (!TakeKey(p, known.keys[i])) return false;
            const FieldSlot& f = slots[i];
            void* const at = base ? FieldLayout::At(base, f) : f.value;
            if (Plain(p, *f.type, at)) continue;
            if (f.type->kind == FieldKind::Record) {
                if (!Record(p, *f.type, at, depth + 1)) return false;
            } else if (!Value(p, *f.type, at, depth)) {
                return false;
            }
        }
        return Take(p, "}");
    }

    using Scanner = detail::JsonScanner<Scalar>;

    // A number as the writer writes most: -?(0|[1-9][0-9]{0,15})(\.[0-9]{1,7})? and then ',', '}' or ']',
    // its digits read as one whole number, eight bytes at a time.
    struct PlainNumber {
        uint64_t digits = 0;
        int fraction = -1; // digits after the dot; -1: no dot
        bool negative = false;
    };
    // False, with `p` unmoved, for any other number or text, which Value then reads as the scanner does.
    [[gnu::always_inline]] bool TakePlainNumber(const char*& p, PlainNumber& n) const {
        if (end_ - p < 32) return false; // room for every load below
        // Where the number ends, from its bytes at once: the next field's key waits on this, not on
        // the digits, whose checks below only say whether to take it.
        const char* stop = nullptr;
#if defined(__SSE2__)
        auto ends = [](const char* at) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i end =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8(',')), _mm_cmpeq_epi8(w, _mm_set1_epi8('}'))),
                             _mm_cmpeq_epi8(w, _mm_set1_epi8(']')));
            return static_cast<uint32_t>(_mm_movemask_epi8(end));
        };
        const uint32_t marks = ends(p) | ends(p + 16) << 16;
        if (!marks) return false;
        stop = p + std::countr_zero(marks);
#endif
        const char* q = p;
        n.negative = *q == '-';
        q += n.negative;
        uint64_t w;
        std::memcpy(&w, q, 8);
        int whole = Scanner::DigitRun(w);
        if (whole == 0) return false;
        n.digits = Scanner::DigitsValue(w, whole);
        if (whole == 8) {
            std::memcpy(&w, q + 8, 8);
            const int more = Scanner::DigitRun(w);
            if (more == 8) return false;
            if (more) n.digits = n.digits * Scanner::Tens[more] + Scanner::DigitsValue(w, more);
            whole += more;
        }
        if (*q == '0' && whole > 1) return false; // a leading zero: not JSON
        q += whole;
        n.fraction = -1;
        if (*q == '.') {
            std::memcpy(&w, q + 1, 8);
            const int fraction = Scanner::DigitRun(w);
            if (fraction == 0 || fraction == 8 || whole + fraction > 19) return false; // 19 digits fit 64 bits
            n.digits = n.digits * Scanner::Tens[fraction] + Scanner::DigitsValue(w, fraction);
            n.fraction = fraction;
            q += 1 + fraction;
        }
#if defined(__SSE2__)
        if (q != stop) return false;
        p = stop;
#else
        if (*q != ',' && *q != '}' && *q != ']') return false;
        p = q;
        (void)stop;
#endif
        return true;
    }

    // The fields most records are made of, taken from the writer's plain numbers, literals and strings
    // without the scanner's events; each value as the scanner and Value would give it. False, with `p`
    // unmoved, for Value to read.
    [[gnu::always_inline]] bool Plain(const char*& p, const FieldType& type, void* value) {
        if (p == end_) return false;
        PlainNumber n;
        switch (type.kind) {
        case FieldKind::Int:
        case FieldKind::Int64: {
            const char* const first = p;
            if (!TakePlainNumber(p, n)) return false;
            const bool wide = type.kind == FieldKind::Int64;
            if (n.fraction >= 0 || (!wide && n.digits > (n.negative ? 0x80000000u : 0x7FFFFFFFu))) {
                p = first;
                return false;
            }
            if (wide)
                *static_cast<int64_t*>(value) = Whole(n);
            else
                *static_cast<int32_t*>(value) = static_cast<int32_t>(Whole(n));
            return true;
        }
        case FieldKind::Double: {
            const char* const first = p;
            if (!TakePlainNumber(p, n)) return false;
            if (n.fraction < 0) {
                *static_cast<double*>(value) = static_cast<double>(Whole(n)); // as an integer's: "-0" is 0
                return true;
            }
            // Both operands exact, so the one division rounds the text's value as the scanner does.
            if (n.digits > (uint64_t{1} << 53)) {
                p = first;
                return false;
            }
            const double d = static_cast<double>(n.digits) / Scanner::Powers[n.fraction];
            *static_cast<double*>(value) = n.negative ? -d : d;
            return true;
        }
        case FieldKind::Float: {
            const char* const first = p;
            if (!TakePlainNumber(p, n)) return false;
            if (n.fraction < 0) {
                *static_cast<float*>(value) = static_cast<float>(Whole(n));
                return true;
            }
            // Both exact floats: the one division is the nearest float to the text, as NearestFloat finds.
            if (n.digits <= (uint64_t{1} << 24)) {
                static constexpr float Tenths[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f};
                const float f = static_cast<float>(n.digits) / Tenths[n.fraction];
                *static_cast<float*>(value) = n.negative ? -f : f;
                return true;
            }
            if (n.digits > (uint64_t{1} << 53)) {
                p = first;
                return false;
            }
            const double d = static_cast<double>(n.digits) / Scanner::Powers[n.fraction];
            const std::optional<float> f = RecordFiller::NearestFloat(
                n.negative ? -d : d, std::string_view(first, static_cast<size_t>(p - first)));
            if (!f) {
                p = first;
                return false;
            }
            *static_cast<float*>(value) = *f;
            return true;
        }
        case FieldKind::Bool:
            if (end_ - p >= 5 && std::memcmp(p, "true", 4) == 0) {
                *static_cast<bool*>(value) = true;
                p += 4;
                return true;
            }
            if (end_ - p >= 5 && std::memcmp(p, "false", 5) == 0) {
                *static_cast<bool*>(value) = false;
                p += 5;
                return true;
            }
            return false;
        case FieldKind::String: {
            std::string_view s;
            const char* q = p;
            if (*q != '"' || !scanner_.ScanString(q, s)) return false;
            static_cast<std::string*>(value)->assign(s);
            p = q;
            return true;
        }
        default:
            return false;
        }
    }
    static int64_t Whole(const PlainNumber& n) {
        return n.negative ? -static_cast<int64_t>(n.digits) : static_cast<int64_t>(n.digits);
    }

    bool Value(const char*& p, const FieldType& type, void* value, int depth) {
        if (p == end_) return false;
        switch (type.kind) {
        case FieldKind::Bool:
            if (Take(p, "true")) {
                *static_cast<bool*>(value) = true;
                return true;
            }
            if (!Take(p, "false")) return false;
            *static_cast<bool*>(value) = false;
            return true;
        case FieldKind::Byte:
        case FieldKind::Int:
        case FieldKind::Int64:
        case FieldKind::Enum: {
            if (!Number(p) || scalar_.kind != Scalar::Kind::Integer) return false;
            const int64_t n = scalar_.whole;
            if (type.kind == FieldKind::Int64) {
                *static_cast<int64_t*>(value) = n;
            } else if (type.kind == FieldKind::Byte) {
                if (n < 0 || n > UINT8_MAX) return false;
                *static_cast<uint8_t*>(value) = static_cast<uint8_t>(n);
            } else {
                if (n < INT32_MIN || n > INT32_MAX) return false;
                if (type.kind == FieldKind::Int)
                    *static_cast<int32_t*>(value) = static_cast<int32_t>(n);
                else
                    type.enumSet(value, static_cast<int32_t>(n));
            }
            return true;
        }
        case FieldKind::Float:
        case FieldKind::Double: {
            if (!Number(p)) return false;
            const bool single = type.kind == FieldKind::Float;
            switch (scalar_.kind) {
            case Scalar::Kind::Integer:
                if (single)
                    *static_cast<float*>(value) = static_cast<float>(scalar_.whole);
                else
                    *static_cast<double*>(value) = static_cast<double>(scalar_.whole);
                return true;
            case Scalar::Kind::Unsigned:
                if (single)
                    *static_cast<float*>(value) = static_cast<float>(scalar_.large);
                else
                    *static_cast<double*>(value) = static_cast<double>(scalar_.large);
                return true;
            default:
                if (!std::isfinite(scalar_.value)) return false;
                if (!single) {
                    *static_cast<double*>(value) = scalar_.value;
                    return true;
                }
                if (const std::optional<float> f = RecordFiller::NearestFloat(scalar_.value, scalar_.text)) {
                    *static_cast<float*>(value) = *f;
                    return true;
                }
                return false;
            }
        }
        case FieldKind::String: {
            std::string_view s;
            if (*p != '"' || !scanner_.ScanString(p, s)) return false;
            static_cast<std::string*>(value)->assign(s);
            return true;
        }
        case FieldKind::Optional:
            if (Take(p, "null")) {
                type.optionalReset(value);
                return true;
            }
            return Value(p, *type.element,
                         type.optionalGet(value) ? type.optionalGet(value) : type.optionalEmplace(value), depth);
        case FieldKind::Record:
            return Record(p, type, value, depth + 1);
        case FieldKind::List: {
            if (depth > Deepest || !Take(p, "[")) return false;
            type.listResize(value, 0);
            if (Take(p, "]")) return true;
            for (size_t i = 0;; ++i) {
                type.listResize(value, i + 1);
                if (!Value(p, *type.element, type.listAt(value, i), depth + 1)) return false;
                if (Take(p, "]")) return true;
                if (!Take(p, ",")) return false;
            }
        }
        default:
            return false; // vectors and the rest: RecordFiller's
        }
    }

    bool Number(const char*& p) {
        if (*p != '-' && (*p < '0' || *p > '9')) return false;
        return scanner_.ScanNumber(p);
    }

    std::string_view text_;
    const char* end_;
    Scalar scalar_;
    detail::JsonScanner<Scalar> scanner_;
    std::deque<Known> known_;           // few record types: a scan beats a hash
    std::deque<FieldCollector> fields_; // per depth, while a type's layout is not settled
};

// Takes every value, so a scan only checks the text.
struct Discard {
    static constexpr bool OnlyChecks = true; // the scanner need not work out numbers' values
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool integer(int64_t) { return true; }
    bool unsigned_integer(uint64_t) { return true; }
    bool real(double, std::string_view) { return true; }
    bool string(std::string_view) { return true; }
    bool start_object() { return true; }
    bool key(std::string_view) { return true; }
    bool end_object() { return true; }
    bool start_array() { return true; }
    bool end_array() { return true; }
    void syntax_error(size_t, const char*) {}
};

} // namespace

bool RecordJson::IsJson(std::string_view text) {
    Discard discard;
    return detail::JsonScanner<Discard>(text, discard).Scan();
}

std::string RecordJson::Write(const FieldType& type, const void* record) {
    TextWriter writer;
    writer.Value(type, record, nullptr);
    return writer.Finish();
}

void RecordJson::Read(std::string_view text, const FieldType& type, void* record) {
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) throw RecordJsonError("the text is empty");
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (text[start] != '{') throw RecordJsonError("the text is not a JSON object of fields");
    if (DirectReader(text).Read(type, record)) return;
    RecordFiller filler(type, record);
    if (!detail::JsonScanner<RecordFiller>(text, filler).Scan()) {
        throw RecordJsonError(filler.Error().empty() ? "not valid JSON" : filler.Error());
    }
}

} // namespace Engine
