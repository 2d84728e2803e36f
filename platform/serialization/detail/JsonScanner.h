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
        const char* const end = text_.data() + text_.size();
        const char* p = Space(text_.data(), end);
        // One loop with the position in a register, jumping between its three places, and the open objects
        // and arrays on a stack of its own: a call per value, each storing the position back, cost more.
        int depth = 0; // objects and arrays open
    value:
        if (p == end) return Syntax(p, "unexpected end of input");
        if (*p == '{') {
            if (depth >= MaxNesting) return Syntax(p, "nested too deeply");
            ++p;
            if (!h_.start_object()) return false;
            p = Space(p, end);
            if (p < end && *p == '}') {
                ++p;
                if (!h_.end_object()) return false;
                goto after;
            }
            open_[depth++] = true;
            goto member;
        }
        if (*p == '[') {
            if (depth >= MaxNesting) return Syntax(p, "nested too deeply");
            ++p;
            if (!h_.start_array()) return false;
            p = Space(p, end);
            if (p < end && *p == ']') {
                ++p;
                if (!h_.end_array()) return false;
                goto after;
            }
            open_[depth++] = false;
            goto value;
        }
        if (!Scalar(p, end)) return false;
        goto after;
    member: // at the name of an object's member
        if (p == end) return Syntax(p, "unexpected end of input");
        if (*p != '"') return Syntax(p, "expected a member name");
        {
            std::string_view k;
            if (!String(p, k) || !h_.key(k)) return false;
        }
        p = Space(p, end);
        if (p == end || *p != ':') return Syntax(p, "expected ':' after a member name");
        p = Space(p + 1, end);
        goto value;
    after: // after a value: a comma, the end of what holds it, or the end of the text
        p = Space(p, end);
        if (depth == 0) {
            if (p != end) return Syntax(p, "text after the value");
            return true;
        }
        if (p == end) return Syntax(p, "unexpected end of input");
        if (*p == ',') {
            p = Space(p + 1, end);
            if (open_[depth - 1]) goto member;
            goto value;
        }
        if (open_[depth - 1]) {
            if (*p != '}') return Syntax(p, "expected ',' or '}' after a member");
            ++p;
            --depth;
            if (!h_.end_object()) return false;
        } else {
            if (*p != ']') return Syntax(p, "expected ',' or ']' after an element");
            ++p;
            --depth;
            if (!h_.end_array()) return false;
        }
        goto after;
    }

    // One number or string at `p` (within the text), handed to the handler as Scan would, for a reader
    // that walks the text itself; `p` then points past it. False as Scan's would be.
    [[gnu::always_inline]] bool ScanNumber(const char*& p) {
        const char* const end = text_.data() + text_.size();
        int dot = 0;
        if (const char* after = PlainNumber(p, end, dot)) {
            const char* const first = p;
            p = after;
            return PlainValue(first, after, dot, end);
        }
        return Number(p, end);
    }
    [[gnu::always_inline]] bool ScanString(const char*& p, std::string_view& out) { return String(p, out); }

private:
    // Far beyond what a handler accepts; only bounds the scanner's stack of open objects and arrays.
    static constexpr int MaxNesting = 1024;

    // Byte positions count from 1.
    bool Syntax(size_t at, const char* why) {
        h_.syntax_error(at + 1, why);
        return false;
    }
    bool Syntax(const char* at, const char* why) { return Syntax(static_cast<size_t>(at - text_.data()), why); }
    bool Syntax(const char* why) { return Syntax(pos_, why); }

    // Saved text has no space between tokens: one test settles that before any loop.
    [[gnu::always_inline]] static const char* Space(const char* p, const char* end) {
        if (p<end&& static_cast<unsigned char>(*p)> ' ') [[likely]]
            return p;
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
        return p;
    }

    // A compare of a size the compiler knows: a few instructions, not a call.
    template <size_t N> bool Literal(const char*& p, const char* end, const char (&word)[N]) {
        constexpr size_t Letters = N - 1; // without the NUL
        if (static_cast<size_t>(end - p) < Letters || std::memcmp(p, word, Letters) != 0) {
            return Syntax(p, "invalid literal");
        }
        p += Letters;
        return true;
    }

    // A value that is not an object or an array, at `p`, which is not the end.
    [[gnu::always_inline]] bool Scalar(const char*& p, const char* end) {
        switch (*p) {
        case '"': {
            std::string_view s;
            return String(p, s) && h_.string(s);
        }
        case 't':
            return Literal(p, end, "true") && h_.boolean(true);
        case 'f':
            return Literal(p, end, "false") && h_.boolean(false);
        case 'n':
            return Literal(p, end, "null") && h_.null();
        default:
            int dot = 0;
            if (const char* after = PlainNumber(p, end, dot)) {
                const char* const first = p;
                p = after;
                // The value is not wanted: such a number is finite, and checked.
                if constexpr (requires { Handler::OnlyChecks; })
                    return h_.real(0, std::string_view(first, static_cast<size_t>(after - first)));
                return PlainValue(first, after, dot, end);
            }
            return Number(p, end);
        }
    }

    // What Number gives for the number PlainNumber found in [first, last), its dot at `dot` (0: none):
    // fifteen digits at most, so the whole number and the power of ten it is divided by are exact
    // doubles, and the one division rounds as Number's does.
    bool PlainValue(const char* first, const char* last, int dot, const char* end) {
        const bool negative = *first == '-';
        const char* const whole = first + negative;
        const char* const wholeEnd = dot ? first + dot : last;
        const auto fraction = dot ? static_cast<int>(last - wholeEnd) - 1 : 0;
        const auto digits = static_cast<int>(wholeEnd - whole);
        // Most numbers: up to eight digits each side of the dot, in one step each.
        if (digits <= 8 && fraction <= 8 && end - wholeEnd >= 9) {
            uint64_t w;
            std::memcpy(&w, whole, 8);
            auto magnitude = static_cast<int64_t>(DigitsValue(w, digits));
            if (!dot) return h_.integer(negative ? -magnitude : magnitude);
            std::memcpy(&w, wholeEnd + 1, 8);
            magnitude =
                magnitude * static_cast<int64_t>(Tens[fraction]) + static_cast<int64_t>(DigitsValue(w, fraction));
            const double d = static_cast<double>(magnitude) / Powers[fraction];
            return h_.real(negative ? -d : d, std::string_view(first, static_cast<size_t>(last - first)));
        }
        const auto magnitude =
            static_cast<int64_t>(Digits(whole, static_cast<int>(wholeEnd - whole), end) * Tens15[fraction] +
                                 Digits(wholeEnd + 1, fraction, end));
        const std::string_view number(first, static_cast<size_t>(last - first));
        if (!dot) return h_.integer(negative ? -magnitude : magnitude);
        const double d = static_cast<double>(magnitude) / Powers[fraction];
        return h_.real(negative ? -d : d, number);
    }
    static constexpr uint64_t Tens15[] = {1,           10,           100,           1000,           10000,
                                          100000,      1000000,      10000000,      100000000,      1000000000,
                                          10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000};
    // The value of the `n` (up to fifteen) digits at `at`, eight at a time where eight bytes can be read.
    static uint64_t Digits(const char* at, int n, const char* end) {
        uint64_t v = 0;
        while (n > 0) {
            if (end - at < 8) {
                for (; n > 0; --n)
                    v = v * 10 + static_cast<uint64_t>(*at++ - '0');
                return v;
            }
            uint64_t w;
            std::memcpy(&w, at, 8);
            const int take = n < 8 ? n : 8;
            v = v * Tens[take] + DigitsValue(w, take);
            at += take;
            n -= take;
        }
        return v;
    }

    // The end of the number at `p` when it is -?(0|[1-9][0-9]*)(.[0-9]+)? in fewer than sixteen bytes that
    // are followed by one that cannot be part of a number; else null, for Number to look at. Such a number
    // is finite, and Number would take all of it: it stops only at a byte that no number holds.
    const char* PlainNumber(const char* p, const char* end, int& dotAt) const {
#if defined(__SSE2__)
        if (end - p < 16) return nullptr;
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto is = [&w](char c) { return _mm_cmpeq_epi8(w, _mm_set1_epi8(c)); };
        const __m128i digit = _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(w, _mm_set1_epi8('0')), w),
                                            _mm_cmpeq_epi8(_mm_min_epu8(w, _mm_set1_epi8('9')), w));
        const auto digits = static_cast<uint32_t>(_mm_movemask_epi8(digit));
        const auto dots = static_cast<uint32_t>(_mm_movemask_epi8(is('.')));
        const auto minus = static_cast<uint32_t>(_mm_movemask_epi8(is('-')));
        const auto other =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is('e'), is('E')), is('+'))));
        // Where the run of bytes a number may hold ends: from the window a string before it worked out when
        // the run ends inside it (a shift and a bit scan the next token need not wait long for), else here.
        const size_t from = static_cast<size_t>(p - text_.data()) - window_;
        const uint64_t past = from < 64 ? ~(numeric_ >> from) : 0;
        int length = std::countr_zero(past);
        if (past == 0 || length >= static_cast<int>(64 - from))
            length = std::countr_zero(~(digits | dots | minus | other)); // at most 16: the mask has 16 bits
        if (length >= 16) return nullptr;
        const uint32_t in = (1u << length) - 1;
        const uint32_t dot = dots & in;
        const int sign = static_cast<int>(minus & 1);
        // Digits but for a sign first and one dot, which has a digit before and after it.
        if ((other & in) || (minus & in & ~1u) || (dot & (dot - 1)) || !((digits >> sign) & 1) ||
            dot == (1u << (length - 1))) {
            return nullptr;
        }
        // A leading zero is the whole of the integer part.
        if (p[sign] == '0' && length > sign + 1 && dot != (1u << (sign + 1))) return nullptr;
        dotAt = dot ? std::countr_zero(dot) : 0;
        return p + length;
#else
        (void)p;
        (void)end;
        (void)dotAt;
        return nullptr;
#endif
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
    [[gnu::always_inline]] bool String(const char*& p, std::string_view& out) {
        const char* const base = text_.data();
        const size_t start = static_cast<size_t>(p - base) + 1;
#if defined(__SSE2__)
        // Most strings: ASCII without an escape, ending within the window of 64 bytes whose bytes that need
        // care are known. The window is worked out once for the strings in it, so finding where one ends
        // is a shift and a bit scan, not a load and compares that the next token would wait for.
        const char* const q = base + start;
        for (int tries = 0; tries < 2; ++tries) {
            if (start - window_ >= 64 || tries) { // before the window too: the difference wraps
                if (text_.size() - start < 64) break;
                window_ = start;
                care_ = CareMask(q, numeric_);
            }
            if (const uint64_t flagged = care_ >> (start - window_)) {
                const char* const stop = q + std::countr_zero(flagged);
                if (*stop != '"') break;
                out = std::string_view(q, static_cast<size_t>(stop - q));
                p = stop + 1;
                return true;
            }
        }
#endif
        // The common case: no escape, so the text is the value.
        bool ascii = true;
        const size_t end = PlainRun(start, ascii);
        if (end < text_.size() && base[end] == '"') [[likely]] {
            out = std::string_view(base + start, end - start);
            if (!ascii && !IsValidUtf8(out)) return Syntax(start, "invalid UTF-8 in a string");
            p = base + end + 1;
            return true;
        }
        pos_ = start;
        const bool done = Escaped(start, end, out);
        p = base + pos_;
        return done;
    }

#if defined(__SSE2__)
    // Per byte of the 64 at `at`, whether a string scan must stop there: a quote, a backslash, a control
    // character or a byte of 0x80 and above (a signed compare flags the last two at once).
    static uint64_t CareMask(const char* at, uint64_t& numeric) {
        uint64_t mask = 0;
        numeric = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
            const __m128i care = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8('"')), _mm_cmpeq_epi8(w, _mm_set1_epi8('\\'))),
                _mm_cmplt_epi8(w, _mm_set1_epi8(' ')));
            mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(care))) << (16 * i);
            const __m128i number = _mm_or_si128(
                _mm_or_si128(
                    _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(w, _mm_set1_epi8('0')), w),
                                  _mm_cmpeq_epi8(_mm_min_epu8(w, _mm_set1_epi8('9')), w)),
                    _mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8('.')), _mm_cmpeq_epi8(w, _mm_set1_epi8('-')))),
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, _mm_set1_epi8('e')), _mm_cmpeq_epi8(w, _mm_set1_epi8('E'))),
                             _mm_cmpeq_epi8(w, _mm_set1_epi8('+'))));
            numeric |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(number))) << (16 * i);
        }
        return mask;
    }
#endif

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

public: // for readers that convert the writer's plain numbers themselves
    // How many of the eight bytes of `w` (first in the lowest) are digits before the first that is not.
    static int DigitRun(uint64_t w) {
        // Per byte: its high nibble and that of the byte plus 6 are both 3 only for '0' to '9'. A carry out
        // of a byte of 0xFA or more reaches only bytes above it, past the first non-digit.
        constexpr uint64_t Highs = 0xF0F0F0F0F0F0F0F0ull;
        const uint64_t t = ((w & Highs) | (((w + 0x0606060606060606ull) & Highs) >> 4)) ^ 0x3333333333333333ull;
        const uint64_t nonzero = (((t & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | t) & 0x8080808080808080ull;
        return nonzero ? std::countr_zero(nonzero) / 8 : 8;
    }
    // The value of the first `n` (1 to 8) digits of `w`, in three multiplications.
    static uint64_t DigitsValue(uint64_t w, int n) {
        uint64_t v = (w - 0x3030303030303030ull) << (8 * (8 - n)); // the digits left of them read as zeros
        v = v * 10 + (v >> 8);
        v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
        return v;
    }
    static constexpr uint64_t Tens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
    // Powers of ten a double holds exactly.
    static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

private:
    size_t DigitsEnd(size_t at) const {
        const char* p = text_.data();
        const size_t n = text_.size();
        while (at < n && Digit(p[at]))
            ++at;
        return at;
    }

    // Checked and converted in one pass. A number of at most 19 significant digits that is a whole
    // number up to 2^53 times or divided by a power of ten up to 10^22 needs no more: both operands
    // are exact doubles, so the one multiplication or division, rounded as IEEE rounds it, is the
    // nearest double. Every other real goes to from_chars.
    [[gnu::always_inline]] bool Number(const char*& p, const char* const end) {
        const char* const first = p;
        const bool negative = *p == '-';
        if (negative) ++p;
        if (p == end || !Digit(*p)) {
            return Syntax(p, negative ? "expected a digit after '-'" : "unexpected character");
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
            // Eight bytes at a time while eight are left; the loop below ends the run.
            while (end - p >= 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                const int n = std::min<int>(DigitRun(w), static_cast<int>(last - p));
                if (n == 0) break;
                magnitude = magnitude * Tens[n] + DigitsValue(w, n);
                p += n;
                if (n < 8) break;
            }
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
                return Syntax(p, "expected a digit after '.'");
            }
            for (; p < end && Digit(*p); ++p) {
                // Past the leading zeros, with room for eight more significant digits: eight at a time.
                if (magnitude != 0 && digits <= 11 && end - p >= 8) {
                    uint64_t w;
                    std::memcpy(&w, p, 8);
                    const int n = DigitRun(w); // at least one: *p is a digit
                    magnitude = magnitude * Tens[n] + DigitsValue(w, n);
                    digits += n;
                    exponent -= n;
                    p += n - 1;
                    continue;
                }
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
                return Syntax(p, "expected a digit in the exponent");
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
        if constexpr (requires { Handler::OnlyChecks; }) {
            // The value is not wanted, only whether it is finite: below 10^(digits + exponent) unless digits
            // were dropped, so far from the largest double it is.
            if (!inexact && !overflow && digits + exponent < 300) return h_.real(0, number);
        }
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
            if (stop != copy.c_str() + copy.size()) return Syntax(p, "invalid number");
        }
#else
        const auto r = std::from_chars(first, last, d);
        if (r.ec == std::errc::result_out_of_range) {
            const std::string copy(first, last); // strtod says whether it was too small (0) or too large
            d = std::strtod(copy.c_str(), nullptr);
        } else if (r.ec != std::errc() || r.ptr != last) {
            return Syntax(p, "invalid number");
        }
#endif
        if (!std::isfinite(d)) {
            return Syntax(first, "number overflow");
        }
        return h_.real(d, number);
    }

    std::string_view text_;
    Handler& h_;
    size_t pos_ = 0; // inside Escaped
    // String: where the 64 bytes whose care_ bits are known start; at first, where no position is within 64 of.
    size_t window_ = SIZE_MAX - 63;
    uint64_t care_ = 0;
    uint64_t numeric_ = 0; // per byte of the window, whether a number may hold it
    std::string buffer_;
    bool open_[MaxNesting]; // per object or array open, from the outermost: whether it is an object
};

} // namespace Engine::detail
