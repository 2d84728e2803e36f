// Reads strict JSON text (RFC 8259: no comments, no trailing commas, one value and nothing after it)
// and hands each value to a handler as it goes, without building a document or a string per number.
// Strings must be valid UTF-8. Depends on Utf8.h and the standard library only.
#pragma once

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/serialization/detail/Utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine::detail {

// Handler: bool null(), boolean(bool), integer(int64_t), unsigned_integer(uint64_t) (above INT64_MAX
// only), real(double, std::string_view) (the nearest double and the number's text),
// string(std::string_view), start_object(), key(std::string_view), end_object(), start_array(),
// end_array(): false stops the scan; syntax_error(size_t byte, const char* why) is told of text that
// is not JSON (byte counts from 1) and the scan then stops.
template <class Handler> class JsonScanner {
public:
    JsonScanner(std::string_view text, Handler& handler) : text_(text), h_(handler) {}

    // False when the handler stopped the scan or the text is not JSON.
    bool Scan() {
        Space();
        if (!Value(0)) return false;
        Space();
        if (pos_ != text_.size()) return Syntax("text after the value");
        return true;
    }

private:
    // Far beyond what a handler accepts; only keeps the scanner's own recursion bounded.
    static constexpr int MaxNesting = 1024;

    bool Syntax(const char* why) {
        h_.syntax_error(pos_ + 1, why);
        return false;
    }

    // Saved text has no space between tokens: one test settles that before any loop.
    void Space() {
        if (pos_ < text_.size() && static_cast<unsigned char>(text_[pos_]) > ' ') return;
        SpaceRun();
    }
    void SpaceRun() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return;
            ++pos_;
        }
    }

    bool Literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return Syntax("invalid literal");
        pos_ += word.size();
        return true;
    }

    bool Value(int depth) {
        if (pos_ == text_.size()) return Syntax("unexpected end of input");
        switch (text_[pos_]) {
        case '{':
            return Object(depth);
        case '[':
            return Array(depth);
        default:
            return Scalar(text_[pos_]);
        }
    }

    // A member's value or an element: scalars, most of them, without the call a nested value takes.
    [[gnu::always_inline]] bool Item(int depth) {
        if (pos_ < text_.size() && text_[pos_] != '{' && text_[pos_] != '[') return Scalar(text_[pos_]);
        return Value(depth);
    }

    // A value that is not an object or an array, from its first character `c`.
    [[gnu::always_inline]] bool Scalar(char c) {
        switch (c) {
        case '"': {
            std::string_view s;
            return String(s) && h_.string(s);
        }
        case 't':
            return Literal("true") && h_.boolean(true);
        case 'f':
            return Literal("false") && h_.boolean(false);
        case 'n':
            return Literal("null") && h_.null();
        default:
            return Number();
        }
    }

    enum class Next { More, Close, Fail };
    // After a member or an element: a comma (and the space after it) or the closing bracket.
    Next AfterItem(char close, const char* expected) {
        Space();
        if (pos_ == text_.size()) {
            Syntax("unexpected end of input");
            return Next::Fail;
        }
        if (text_[pos_] == ',') {
            ++pos_;
            Space();
            return Next::More;
        }
        if (text_[pos_] != close) {
            Syntax(expected);
            return Next::Fail;
        }
        ++pos_;
        return Next::Close;
    }

    bool Object(int depth) {
        if (depth >= MaxNesting) return Syntax("nested too deeply");
        ++pos_;
        if (!h_.start_object()) return false;
        Space();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            return h_.end_object();
        }
        while (true) {
            if (pos_ == text_.size()) return Syntax("unexpected end of input");
            if (text_[pos_] != '"') return Syntax("expected a member name");
            std::string_view k;
            if (!String(k) || !h_.key(k)) return false;
            Space();
            if (pos_ == text_.size() || text_[pos_] != ':') return Syntax("expected ':' after a member name");
            ++pos_;
            Space();
            if (!Item(depth + 1)) return false;
            const Next next = AfterItem('}', "expected ',' or '}' after a member");
            if (next == Next::Fail) return false;
            if (next == Next::Close) return h_.end_object();
        }
    }

    bool Array(int depth) {
        if (depth >= MaxNesting) return Syntax("nested too deeply");
        ++pos_;
        if (!h_.start_array()) return false;
        Space();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            return h_.end_array();
        }
        while (true) {
            if (!Item(depth + 1)) return false;
            const Next next = AfterItem(']', "expected ',' or ']' after an element");
            if (next == Next::Fail) return false;
            if (next == Next::Close) return h_.end_array();
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1 when they are not.
    int32_t Code(size_t at) const {
        if (text_.size() - at < 4) return -1;
        int32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int d = Hex(text_[at + i]);
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    }

    void PutUtf8(uint32_t cp) {
        if (cp < 0x80) {
            buffer_ += static_cast<char>(cp);
        } else if (cp < 0x800) {
            buffer_ += static_cast<char>(0xC0 | (cp >> 6));
            buffer_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            buffer_ += static_cast<char>(0xE0 | (cp >> 12));
            buffer_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buffer_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            buffer_ += static_cast<char>(0xF0 | (cp >> 18));
            buffer_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            buffer_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            buffer_ += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Where the run of string bytes from `at` that need no care ends: at a quote, a backslash, a
    // control character or the end of the text. Sixteen or eight bytes at a time: in each eight-byte test the lowest
    // flagged byte is a true one (a borrow only flags bytes above a true one). `ascii` is cleared when the run holds a
    // byte of 0x80 or above.
    [[gnu::always_inline]] size_t PlainRun(size_t at, bool& ascii) const {
        const char* p = text_.data();
        const size_t n = text_.size();
        constexpr uint64_t Ones = 0x0101010101010101ull;
        constexpr uint64_t Highs = 0x8080808080808080ull;
        uint64_t high = 0;
#if defined(__SSE2__)
        // Sixteen bytes at a time where every x86-64 has the instructions: one test per short member name.
        while (n - at >= 16) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            const __m128i quote = _mm_cmpeq_epi8(w, _mm_set1_epi8('"'));
            const __m128i backslash = _mm_cmpeq_epi8(w, _mm_set1_epi8('\\'));
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(w, _mm_set1_epi8(0x1F)), w); // below 0x20
            const auto flagged =
                static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
            const auto highs = static_cast<uint32_t>(_mm_movemask_epi8(w));
            if (flagged) {
                const int stop = std::countr_zero(flagged);
                ascii = !(high & Highs) && !(highs & ((1u << stop) - 1));
                return at + static_cast<size_t>(stop);
            }
            high |= highs ? Highs : 0;
            at += 16;
        }
#endif
        if constexpr (std::endian::native == std::endian::little) {
            while (n - at >= 8) {
                uint64_t w;
                std::memcpy(&w, p + at, 8);
                const uint64_t quote = w ^ (Ones * '"');
                const uint64_t backslash = w ^ (Ones * '\\');
                const uint64_t flagged =
                    (((quote - Ones) & ~quote) | ((backslash - Ones) & ~backslash) | ((w - Ones * 0x20) & ~w)) & Highs;
                if (flagged) {
                    const size_t stop = at + static_cast<size_t>(std::countr_zero(flagged)) / 8;
                    // Only the bytes before the stop count towards `ascii`.
                    const int bits = std::countr_zero(flagged) & ~7;
                    high |= bits ? w & (~uint64_t{0} >> (64 - bits)) : 0;
                    ascii = !(high & Highs);
                    return stop;
                }
                high |= w;
                at += 8;
            }
        }
        ascii = !(high & Highs);
        for (; at < n; ++at) {
            const auto c = static_cast<unsigned char>(p[at]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            if (c >= 0x80) ascii = false;
        }
        return at;
    }

    // A string from its opening quote; `out` views the text itself when there is no escape in it,
    // else the scanner's buffer (valid until the next string). Inline: member names are most of the
    // strings and short, so the call would cost more than the scan.
    [[gnu::always_inline]] bool String(std::string_view& out) {
        const size_t start = ++pos_;
        // The common case: no escape, so the text is the value.
        bool ascii = true;
        const size_t end = PlainRun(start, ascii);
        if (end < text_.size() && text_[end] == '"') [[likely]] {
            out = text_.substr(start, end - start);
            if (!ascii && !IsValidUtf8(out)) return Syntax("invalid UTF-8 in a string");
            pos_ = end + 1;
            return true;
        }
        return Escaped(start, end, out);
    }

    // The rest of a string from `end`, where the plain run from `start` stopped short of its quote.
    [[gnu::noinline]] bool Escaped(size_t start, size_t end, std::string_view& out) {
        if (end == text_.size()) {
            pos_ = end;
            return Syntax("unexpected end of input inside a string");
        }
        buffer_.assign(text_.data() + start, end - start);
        pos_ = end;
        while (true) {
            if (pos_ == text_.size()) return Syntax("unexpected end of input inside a string");
            const auto c = static_cast<unsigned char>(text_[pos_]);
            if (c == '"') break;
            if (c < 0x20) return Syntax("a control character inside a string must be escaped");
            if (c != '\\') {
                buffer_ += static_cast<char>(c);
                ++pos_;
                continue;
            }
            if (pos_ + 1 == text_.size()) return Syntax("unexpected end of input inside a string");
            const char e = text_[pos_ + 1];
            pos_ += 2;
            switch (e) {
            case '"':
                buffer_ += '"';
                break;
            case '\\':
                buffer_ += '\\';
                break;
            case '/':
                buffer_ += '/';
                break;
            case 'b':
                buffer_ += '\b';
                break;
            case 'f':
                buffer_ += '\f';
                break;
            case 'n':
                buffer_ += '\n';
                break;
            case 'r':
                buffer_ += '\r';
                break;
            case 't':
                buffer_ += '\t';
                break;
            case 'u': {
                const int32_t first = Code(pos_);
                if (first < 0) return Syntax("'\\u' must be followed by 4 hex digits");
                pos_ += 4;
                uint32_t cp = static_cast<uint32_t>(first);
                if (cp >= 0xDC00 && cp <= 0xDFFF) return Syntax("a low surrogate without a high one before it");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    const int32_t second = text_.substr(pos_, 2) == "\\u" ? Code(pos_ + 2) : -1;
                    if (second < 0xDC00 || second > 0xDFFF) {
                        return Syntax("a high surrogate without a low one after it");
                    }
                    pos_ += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(second) - 0xDC00);
                }
                PutUtf8(cp);
                break;
            }
            default:
                return Syntax("an invalid escape in a string");
            }
        }
        ++pos_;
        if (!IsValidUtf8(buffer_)) return Syntax("invalid UTF-8 in a string");
        out = buffer_;
        return true;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    size_t DigitsEnd(size_t at) const {
        const char* p = text_.data();
        const size_t n = text_.size();
        while (at < n && Digit(p[at]))
            ++at;
        return at;
    }

    // Powers of ten a double holds exactly.
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // Checked and converted in one pass. A number of at most 19 significant digits that is a whole
    // number up to 2^53 times or divided by a power of ten up to 10^22 needs no more: both operands
    // are exact doubles, so the one multiplication or division, rounded as IEEE rounds it, is the
    // nearest double. Every other real goes to from_chars.
    [[gnu::always_inline]] bool Number() {
        const char* const base = text_.data();
        const char* const end = base + text_.size();
        const char* p = base + pos_;
        const char* const first = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (p == end || !Digit(*p)) {
            pos_ = static_cast<size_t>(p - base);
            return Syntax(negative ? "expected a digit after '-'" : "unexpected character");
        }
        uint64_t magnitude = 0;
        int digits = 0;        // significant ones in `magnitude`: leading zeros do not count
        bool overflow = false; // the integer part does not fit 64 bits
        bool inexact = false;  // more than 19 significant digits, or a huge exponent
        if (*p == '0') {
            ++p;
        } else {
            // Nineteen digits always fit 64 bits; a twentieth may; more never do.
            const char* const last = end - p > 19 ? p + 19 : end;
            while (p < last && Digit(*p)) {
                magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
                ++p;
            }
            digits = static_cast<int>(p - first) - negative;
            if (p < end && Digit(*p)) {
                const auto d = static_cast<uint64_t>(*p - '0');
                constexpr uint64_t Tenth = UINT64_MAX / 10; // 1844674407370955161, and UINT64_MAX ends in 5
                if (magnitude > Tenth || (magnitude == Tenth && d > 5))
                    overflow = true;
                else
                    magnitude = magnitude * 10 + d;
                ++p;
                inexact = true;
                while (p < end && Digit(*p)) {
                    overflow = true;
                    ++p;
                }
            }
        }
        bool real = false;
        int exponent = 0;
        if (p < end && *p == '.') {
            real = true;
            ++p;
            if (p == end || !Digit(*p)) {
                pos_ = static_cast<size_t>(p - base);
                return Syntax("expected a digit after '.'");
            }
            for (; p < end && Digit(*p); ++p) {
                if (digits == 19) {
                    inexact = true;
                    continue;
                }
                magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
                digits += magnitude != 0;
                --exponent;
            }
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            real = true;
            ++p;
            const bool down = p < end && *p == '-';
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p == end || !Digit(*p)) {
                pos_ = static_cast<size_t>(p - base);
                return Syntax("expected a digit in the exponent");
            }
            int e = 0;
            for (; p < end && Digit(*p); ++p) {
                if (e > 1000)
                    inexact = true;
                else
                    e = e * 10 + (*p - '0');
            }
            exponent += down ? -e : e;
        }
        pos_ = static_cast<size_t>(p - base);
        if (!real && !overflow) {
            constexpr uint64_t Int64Max = static_cast<uint64_t>(INT64_MAX);
            if (!negative) {
                if (magnitude <= Int64Max) return h_.integer(static_cast<int64_t>(magnitude));
                return h_.unsigned_integer(magnitude);
            }
            if (magnitude <= Int64Max) return h_.integer(-static_cast<int64_t>(magnitude));
            if (magnitude == Int64Max + 1) return h_.integer(INT64_MIN);
        }
        const char* const last = p;
        const std::string_view number(first, static_cast<size_t>(last - first));
        double d = 0;
        if (!inexact && magnitude <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
            d = static_cast<double>(magnitude);
            d = exponent < 0 ? d / Powers[-exponent] : d * Powers[exponent];
            return h_.real(negative ? -d : d, number);
        }
        // Too many digits for that, or an integer too large for 64 bits: the nearest double.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
        // This libc++ (the browser build's) has no floating-point from_chars; the text is already
        // checked as a JSON number, and the browser runs in the "C" locale.
        {
            const std::string copy(first, last);
            char* stop = nullptr;
            d = std::strtod(copy.c_str(), &stop);
            if (stop != copy.c_str() + copy.size()) return Syntax("invalid number");
        }
#else
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc::result_out_of_range) {
            const std::string copy(first, last); // strtod says whether it was too small (0) or too large
            d = std::strtod(copy.c_str(), nullptr);
        } else if (r.ec != std::errc() || r.ptr != last) {
            return Syntax("invalid number");
        }
#endif
        if (!std::isfinite(d)) {
            pos_ = static_cast<size_t>(first - base);
            return Syntax("number overflow");
        }
        return h_.real(d, number);
    }

    std::string_view text_;
    Handler& h_;
    size_t pos_ = 0;
    std::string buffer_;
};

} // namespace Engine::detail
