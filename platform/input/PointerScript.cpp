#include "platform/input/PointerScript.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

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
    PointerScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        auto fail = [&](const std::string& what) {
            throw std::invalid_argument("pointer recording line " + std::to_string(number) + ": " + what + ": " + line);
        };
        if (first == "screen") {
            int32_t w = 0, h = 0;
            if (!(fields >> w >> h) || w <= 0 || h <= 0) fail("expected 'screen WIDTH HEIGHT'");
            if (screenWidth) *screenWidth = w;
            if (screenHeight) *screenHeight = h;
            continue;
        }
        uint64_t frame = 0;
        try {
            size_t used = 0;
            frame = std::stoull(first, &used);
            if (used != first.size()) fail("expected a frame number");
        } catch (const std::logic_error&) {
            fail("expected a frame number");
        }
        std::string action;
        float x = 0, y = 0;
        if (!(fields >> action >> x >> y)) fail("expected 'FRAME down|move|up X Y'");
        std::string rest;
        if (fields >> rest) fail("unexpected text after the position");
        PointerAction a;
        if (action == "down") a = PointerAction::Down;
        else if (action == "move") a = PointerAction::Move;
        else if (action == "up") a = PointerAction::Up;
        else fail("unknown action '" + action + "'");
        script.Add(frame, {a, {x, y}});
    }
    return script;
}

PointerScript PointerScript::Load(const std::string& path, int32_t* screenWidth, int32_t* screenHeight) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument("cannot open pointer recording " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return Parse(buffer.str(), screenWidth, screenHeight);
}

void PointerScript::Save(const std::string& path, int32_t screenWidth, int32_t screenHeight) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write pointer recording " + path);
    out << ToText(screenWidth, screenHeight);
}

} // namespace Engine
