#include "platform/input/PointerScript.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/core/RegularFile.h"

namespace Engine {
namespace {
const char* Name(PointerAction a) {
    switch (a) {
    case PointerAction::Down: return "down";
    case PointerAction::Move: return "move";
    case PointerAction::Up: return "up";
    }
    return "?";
}

// The start of a bad line, printable, so a huge or binary line cannot flood the message.
std::string Quote(std::string_view line) {
    constexpr size_t Shown = 40;
    std::string out;
    for (char c : line.substr(0, Shown)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7f ? '?' : c;
    }
    if (line.size() > Shown) out += "...";
    return out;
}
} // namespace

void PointerScript::AddDrag(uint64_t frame, Vector2 from, Vector2 to, uint32_t steps) {
    Add(frame, {PointerAction::Down, from});
    for (uint32_t i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Add(frame + i, {PointerAction::Move, from + (to - from) * t});
    }
    Add(frame + steps + 1, {PointerAction::Up, to});
}

std::vector<PointerEvent> PointerScript::Poll(uint64_t frame) {
    auto it = events_.find(frame);
    return it == events_.end() ? std::vector<PointerEvent>{} : it->second;
}

std::string PointerScript::ToText(int32_t screenWidth, int32_t screenHeight) const {
    std::ostringstream out;
    out << "# woodline pointer recording 1\n";
    out << "# frame action x y (screen pixels, origin bottom-left)\n";
    out << "screen " << screenWidth << " " << screenHeight << "\n";
    char line[96];
    for (auto& [frame, list] : events_) {
        for (auto& e : list) {
            // %.9g keeps every float bit, so a replay is exact.
            std::snprintf(line, sizeof line, "%llu %s %.9g %.9g\n", static_cast<unsigned long long>(frame), Name(e.action),
                          static_cast<double>(e.position.x), static_cast<double>(e.position.y));
            out << line;
        }
    }
    return out.str();
}

PointerScript PointerScript::Parse(const std::string& text, int32_t* screenWidth, int32_t* screenHeight) {
    return ParseFrom(text, "pointer recording", screenWidth, screenHeight);
}

PointerScript PointerScript::Load(const std::string& path, int32_t* screenWidth, int32_t* screenHeight) {
    const std::string source = "pointer recording " + path;
    std::string text;
    try {
        text = RegularFile::Read(path, MaxFileBytes);
    } catch (const RegularFileError& e) {
        using Kind = RegularFileError::Kind;
        if (e.kind() == Kind::Folder) throw std::invalid_argument(source + " is a folder, not a recording");
        if (e.kind() == Kind::CannotOpen) {
            throw std::invalid_argument("cannot open " + source + ": " + e.code().message());
        }
        const std::string most = e.kind() == Kind::TooLarge ? ", the most a recording may have" : "";
        throw std::invalid_argument(source + " " + e.problem() + most);
    }
    return ParseFrom(text, source, screenWidth, screenHeight);
}

PointerScript PointerScript::ParseFrom(const std::string& text, const std::string& source, int32_t* screenWidth,
                                       int32_t* screenHeight) {
    PointerScript script;
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view view(text.data() + start, end - start);
        start = end + 1;
        ++number;
        auto fail = [&](const std::string& what) {
            throw std::invalid_argument(source + " line " + std::to_string(number) + ": " + what + ": " + Quote(view));
        };
        if (view.size() > MaxLineBytes) fail("longer than " + std::to_string(MaxLineBytes) + " bytes");
        if (view.empty() || view[0] == '#') continue;
        std::istringstream fields{std::string(view)};
        std::string first;
        fields >> first;
        if (first == "screen") {
            int32_t w = 0, h = 0;
            if (!(fields >> w >> h) || w <= 0 || h <= 0) fail("expected 'screen WIDTH HEIGHT'");
            if (screenWidth) *screenWidth = w;
            if (screenHeight) *screenHeight = h;
            continue;
        }
        // Digits only: the library's reading would wrap "-5" around to a frame that never comes.
        uint64_t frame = 0;
        const bool digits = !first.empty() && first.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) fail("expected a frame number 1 or more");
        try {
            frame = std::stoull(first);
        } catch (const std::out_of_range&) {
            fail("expected a frame number 1 or more");
        }
        if (frame == 0) fail("expected a frame number 1 or more");
        std::string action;
        float x = 0, y = 0;
        if (!(fields >> action >> x >> y)) fail("expected 'FRAME down|move|up X Y'");
        std::string rest;
        if (fields >> rest) fail("unexpected text after the position");
        PointerAction a = PointerAction::Down;
        if (action == "down") a = PointerAction::Down;
        else if (action == "move") a = PointerAction::Move;
        else if (action == "up") a = PointerAction::Up;
        else fail("unknown action '" + Quote(action) + "'");
        script.Add(frame, {a, {x, y}});
    }
    return script;
}

void PointerScript::Save(const std::string& path, int32_t screenWidth, int32_t screenHeight) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write pointer recording " + path);
    out << ToText(screenWidth, screenHeight);
}

} // namespace Engine
