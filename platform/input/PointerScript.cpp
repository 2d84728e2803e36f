#include "platform/input/PointerScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/core/RegularFile.h"

namespace Engine {
namespace {
const char* Name(PointerAction a) {
    switch (a) {
    case PointerAction::Down:
        return "down";
    case PointerAction::Move:
        return "move";
    case PointerAction::Up:
        return "up";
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

// A step longer than this is no frame of a run (the World clamps steps far shorter anyway).
constexpr double MaxStepSeconds = 3600;

// Digits only: the library's reading would wrap "-5" around to a frame that never comes.
template <class Fail> uint64_t FrameNumber(const std::string& text, const Fail& fail) {
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) fail("expected a frame number 1 or more");
    uint64_t frame = 0;
    try {
        frame = std::stoull(text);
    } catch (const std::out_of_range&) {
        fail("frame number larger than " + std::to_string(std::numeric_limits<uint64_t>::max()));
    }
    if (frame == 0) fail("expected a frame number 1 or more");
    return frame;
}
} // namespace

void PointerScript::AddDrag(uint64_t frame, Vector2 from, Vector2 to, uint32_t steps) {
    Add(frame, {PointerAction::Down, from});
    // With frame 10, steps 4 and x going from 0 to 100, Down falls on frame 10, the moves on 11 to
    // 14 at 25, 50, 75 and 100, and Up on 15. With steps 0 the loop is skipped, so nothing divides
    // by zero and Up comes on the next frame.
    for (uint32_t i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Add(frame + i, {PointerAction::Move, from + (to - from) * t});
    }
    Add(frame + steps + 1, {PointerAction::Up, to});
}

void PointerScript::SetStep(uint64_t frame, double seconds) {
    if (seconds == FixedStep)
        steps_.erase(frame);
    else
        steps_[frame] = seconds;
}

double PointerScript::Step(uint64_t frame) const {
    auto it = steps_.find(frame);
    return it == steps_.end() ? FixedStep : it->second;
}

uint64_t PointerScript::Length() const {
    if (length_) return *length_;
    return std::max(LastFrame(), steps_.empty() ? uint64_t{0} : steps_.rbegin()->first);
}

std::vector<PointerEvent> PointerScript::Poll(uint64_t frame) {
    // Looking up with find adds no empty entry for a quiet frame, which would otherwise change
    // Empty and LastFrame.
    auto it = events_.find(frame);
    return it == events_.end() ? std::vector<PointerEvent>{} : it->second;
}

std::string PointerScript::ToText(int32_t screenWidth, int32_t screenHeight) const {
    std::ostringstream out;
    out << "# woodline pointer recording 2\n";
    out << "# frame action x y (screen pixels, origin bottom-left); step frame seconds; frames count\n";
    out << "screen " << screenWidth << " " << screenHeight << "\n";
    char line[96];
    if (length_) out << "frames " << *length_ << "\n";
    for (auto& [frame, seconds] : steps_) {
        // %.17g keeps every bit of the double the frame ran with.
        std::snprintf(line, sizeof line, "step %llu %.17g\n", static_cast<unsigned long long>(frame), seconds);
        out << line;
    }
    for (auto& [frame, list] : events_) {
        for (auto& e : list) {
            // %.9g keeps every float bit, so a replay is exact.
            std::snprintf(line, sizeof line, "%llu %s %.9g %.9g\n", static_cast<unsigned long long>(frame),
                          Name(e.action), static_cast<double>(e.position.x), static_cast<double>(e.position.y));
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
        if (first == "frames") {
            std::string count;
            fields >> count;
            script.SetLength(FrameNumber(count, fail));
            std::string rest;
            if (fields >> rest) fail("unexpected text after the frame count");
            continue;
        }
        if (first == "step") {
            std::string at;
            fields >> at;
            const uint64_t frame = FrameNumber(at, fail);
            double seconds = 0;
            if (!(fields >> seconds) || !std::isfinite(seconds) || seconds < 0 || seconds > MaxStepSeconds) {
                fail("expected 'step FRAME SECONDS' with 0 to " + std::to_string(int(MaxStepSeconds)) + " seconds");
            }
            std::string rest;
            if (fields >> rest) fail("unexpected text after the step");
            script.SetStep(frame, seconds);
            continue;
        }
        const uint64_t frame = FrameNumber(first, fail);
        std::string action;
        float x = 0, y = 0;
        if (!(fields >> action >> x >> y)) fail("expected 'FRAME down|move|up X Y'");
        std::string rest;
        if (fields >> rest) fail("unexpected text after the position");
        PointerAction a = PointerAction::Down;
        if (action == "down")
            a = PointerAction::Down;
        else if (action == "move")
            a = PointerAction::Move;
        else if (action == "up")
            a = PointerAction::Up;
        else
            fail("unknown action '" + Quote(action) + "'");
        script.Add(frame, {a, {x, y}});
    }
    return script;
}

void PointerScript::Save(const std::string& path, int32_t screenWidth, int32_t screenHeight) const {
    // An existing file is emptied here, before the new text is built.
    std::ofstream out(path, std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write pointer recording " + path);
    out << ToText(screenWidth, screenHeight);
}

} // namespace Engine
