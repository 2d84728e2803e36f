#include "corekit/extensions/PersonFactory.h"

#include <algorithm>
#include <system_error>

#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/RegularFile.h"

namespace CoreKit {
namespace {

// The flag says that a load has run to its end, not that names exist: both lists may be empty
// while it is true.
struct State {
    std::vector<std::string> maleNames;
    std::vector<std::string> femaleNames;
    bool isInitialized = false;
};

// Built at the first call and kept until the program ends.
State& Shared() {
    static State state;
    return state;
}

const char* const NotInitialized = "Not initialized. Initialization required.";

// ---------------------------------------------------------------- reading text files

constexpr char32_t Replacement = 0xFFFD;

// Expects a code point up to U+10FFFF that is no surrogate, which the decoders below ensure. The
// lead byte takes the top bits and each further byte six more: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One code point from UTF-8 at `i`, moving `i` past it; an ill-formed sequence gives one
// replacement character for its longest valid start.
char32_t NextUtf8(const std::string& s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int more;
    char32_t c;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only start an overlong form of a value below 0x80.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        c = b0 & 0x0F;
        // A smaller second byte would encode a value below 0x800, which has a shorter form. The
        // 0x90 limit for F0 does the same for values below 0x10000.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        c = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        return Replacement;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= s.size()) return Replacement;
        const unsigned char b = byte(i);
        // The offending byte is not consumed, so the next call starts with it: E2 82 41 gives one
        // replacement and then "A".
        if (b < (k == 0 ? lo : 0x80) || b > (k == 0 ? hi : 0xBF)) return Replacement;
        c = (c << 6) | (b & 0x3F);
        ++i;
    }
    return c;
}

// UTF-16 or UTF-32 units of `width` bytes in either byte order; lone surrogates and a
// truncated last unit become replacement characters.
std::u32string DecodeWide(const std::string& bytes, size_t start, int width, bool bigEndian) {
    std::u32string out;
    auto unit = [&](size_t at) {
        char32_t v = 0;
        for (int k = 0; k < width; ++k) {
            const char32_t b = static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
            v |= bigEndian ? b << (8 * (width - 1 - k)) : b << (8 * k);
        }
        return v;
    };
    const size_t w = static_cast<size_t>(width);
    size_t i = start;
    for (; i + w <= bytes.size(); i += w) {
        char32_t c = unit(i);
        if (width == 4) {
            out += (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ? Replacement : c;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 2 * w <= bytes.size() && unit(i + w) >= 0xDC00 &&
                   unit(i + w) <= 0xDFFF) {
            out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (unit(i + w) - 0xDC00));
            i += w;
        } else {
            out += (c >= 0xD800 && c <= 0xDFFF) ? Replacement : c;
        }
    }
    if (i < bytes.size()) out += Replacement;
    return out;
}

std::u32string Decode(const std::string& bytes) {
    auto startsWith = [&](std::string_view mark) { return bytes.compare(0, mark.size(), mark) == 0; };
    using namespace std::string_view_literals;
    if (startsWith("\xFF\xFE\x00\x00"sv)) return DecodeWide(bytes, 4, 4, false);
    if (startsWith("\x00\x00\xFE\xFF"sv)) return DecodeWide(bytes, 4, 4, true);
    if (startsWith("\xFF\xFE"sv)) return DecodeWide(bytes, 2, 2, false);
    if (startsWith("\xFE\xFF"sv)) return DecodeWide(bytes, 2, 2, true);
    std::u32string out;
    for (size_t i = startsWith("\xEF\xBB\xBF"sv) ? 3 : 0; i < bytes.size();)
        out += NextUtf8(bytes, i);
    return out;
}

// Every line of the file, or none when no file can be read there; why, unless there is no file at all.
std::optional<std::vector<std::string>> ReadLines(std::string_view path) {
    std::string bytes;
    try {
        bytes = Engine::RegularFile::Read(std::string(path), Engine::Resources::MaxBytes);
    } catch (const Engine::RegularFileError& e) {
        if (e.code() != std::errc::no_such_file_or_directory) Engine::Log::Error(e.what());
        return std::nullopt;
    }

    std::vector<std::string> lines;
    std::string line;
    bool open = false; // characters since the last line end
    const std::u32string text = Decode(bytes);
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        } else {
            AppendUtf8(line, c);
            open = true;
        }
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

// ---------------------------------------------------------------- loading

void Clear(State& s) {
    s.isInitialized = false;
    s.maleNames.clear();
    s.femaleNames.clear();
}

std::string MaleFailure(std::string_view path) {
    return std::string(path) + " is Empty. Male name Initialization Failed.";
}
std::string FemaleFailure(std::string_view path) {
    return std::string(path) + " is Empty. Female name Initialization Failed.";
}

// Unlike ReadLines, this keeps the piece after the last line feed even when it is empty, and
// leaves any carriage return in the name: "a\nb\n" gives "a", "b" and "", and an empty text gives
// one empty name.
void AppendSplitAtLf(std::vector<std::string>& names, const std::string& text) {
    size_t begin = 0;
    for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        names.push_back(text.substr(begin, end - begin));
    names.push_back(text.substr(begin));
}

} // namespace

void PersonFactory::Initialize(std::string_view femaleNamePath, std::string_view maleNamePath) {
    State& s = Shared();
    // Earlier names are replaced, not added to. Should a load throw, the flag stays false and the
    // drawing methods keep refusing.
    Clear(s);
    if (auto lines = ReadLines(maleNamePath))
        s.maleNames.insert(s.maleNames.end(), lines->begin(), lines->end());
    else
        Engine::Log::Error(MaleFailure(maleNamePath));
    if (auto lines = ReadLines(femaleNamePath))
        s.femaleNames.insert(s.femaleNames.end(), lines->begin(), lines->end());
    else
        Engine::Log::Error(FemaleFailure(femaleNamePath));
    // Set even if a list failed to load. Draws from that list then stop at the empty check in
    // GetNameByGender, while the other list stays usable.
    s.isInitialized = true;
}

void PersonFactory::InitializeWithResources(std::string_view femaleNamePath, std::string_view maleNamePath) {
    State& s = Shared();
    Clear(s);
    const auto female = Engine::Resources::Load(std::string(femaleNamePath));
    const auto male = Engine::Resources::Load(std::string(maleNamePath));
    if (male)
        AppendSplitAtLf(s.maleNames, male->text);
    else
        Engine::Log::Error(MaleFailure(maleNamePath));
    if (female)
        AppendSplitAtLf(s.femaleNames, female->text);
    else
        Engine::Log::Error(FemaleFailure(femaleNamePath));
    s.isInitialized = true;
}

std::optional<Person> PersonFactory::GetRandomPerson(int32_t min, int32_t max) {
    if (!Shared().isInitialized) {
        Engine::Log::Info(NotInitialized);
        return std::nullopt;
    }
    // The gender is settled before the lists are looked at, so this gives none when the chosen
    // list is empty, even if the other has names.
    return GetPersonByGender(GetRandomGender(min, max));
}

CoreKit::Gender PersonFactory::GetRandomGender(int32_t min, int32_t max) {
    // Raising both bounds to 0 keeps negative bounds out of the draw. The upper bound is excluded:
    // 0 and 2 draw 0 or 1, one for each gender, while 0 and 3 draw 0, 1 or 2, two of which mean
    // Male.
    const int32_t drawn = Engine::Random::Range(std::max(min, 0), std::max(max, 0));
    return drawn % 2 == 0 ? CoreKit::Gender::Male : CoreKit::Gender::Female;
}

std::optional<Person> PersonFactory::GetPersonByGender(CoreKit::Gender gender) {
    if (!Shared().isInitialized) {
        Engine::Log::Info(NotInitialized);
        return std::nullopt;
    }
    // The name comes first, so no Person is built when none can be drawn.
    auto name = GetNameByGender(gender);
    if (!name) return std::nullopt;
    Person person;
    person.SetGender(gender);
    person.SetName(std::move(*name));
    return person;
}

std::optional<std::string> PersonFactory::GetNameByGender(CoreKit::Gender gender) {
    const State& s = Shared();
    if (!s.isInitialized) {
        Engine::Log::Info(NotInitialized);
        return std::nullopt;
    }
    // A value other than Male uses the female list, though GetPersonByGender still stores the
    // gender it was given.
    const bool male = gender == CoreKit::Gender::Male;
    const std::vector<std::string>& names = male ? s.maleNames : s.femaleNames;
    // An empty list must not reach the draw below, since it has no element to index.
    if (names.empty()) {
        Engine::Log::Warning(male ? "No male names loaded. No name chosen."
                                  : "No female names loaded. No name chosen.");
        return std::nullopt;
    }
    return names[static_cast<size_t>(Engine::Random::Range(0, static_cast<int32_t>(names.size())))];
}

std::optional<std::string> PersonFactory::GetRandomName(int32_t min, int32_t max) {
    if (!Shared().isInitialized) {
        Engine::Log::Info(NotInitialized);
        return std::nullopt;
    }
    return GetNameByGender(GetRandomGender(min, max));
}

// These return the live lists, not copies: a later initialization changes what a held reference
// shows and invalidates iterators into it.
const std::vector<std::string>& PersonFactory::MaleNames() { return Shared().maleNames; }
const std::vector<std::string>& PersonFactory::FemaleNames() { return Shared().femaleNames; }
bool PersonFactory::IsInitialized() { return Shared().isInitialized; }

} // namespace CoreKit
