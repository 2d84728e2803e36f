// A timeline of pointer events keyed by frame number, fed back frame by frame, with the time
// step of each frame that did not take the fixed step and the length of the recorded run; also
// the text format of --record and --replay (docs/pointer-recording.md). Depends on InputSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/InputSource.h"

namespace Engine {

class PointerScript final : public InputSource {
public:
    void Add(uint64_t frame, const PointerEvent& e) { events_[frame].push_back(e); }
    // A press, a straight drag of `steps` frames and a release, starting at `frame`.
    void AddDrag(uint64_t frame, Vector2 from, Vector2 to, uint32_t steps);
    std::vector<PointerEvent> Poll(uint64_t frame) override;
    bool Empty() const { return events_.empty(); }
    uint64_t LastFrame() const { return events_.empty() ? 0 : events_.rbegin()->first; }

    // A frame without a step of its own took this long: the fixed frame step of headless runs.
    static constexpr double FixedStep = 1.0 / 60.0;
    // The seconds `frame` took, kept (and written) only when they differ from FixedStep.
    void SetStep(uint64_t frame, double seconds);
    double Step(uint64_t frame) const;
    const std::map<uint64_t, double>& Steps() const { return steps_; }
    // Frames the recorded run lasted; unset in recordings made before it was written.
    void SetLength(uint64_t frames) { length_ = frames; }
    // The recorded run's length, or for older recordings the last frame with an event or a step.
    uint64_t Length() const;

    // Limits of a recording file, so a bad file cannot fill memory or flood the error.
    static constexpr size_t MaxFileBytes = size_t{64} << 20;
    static constexpr size_t MaxLineBytes = 1024;

    // Text form; Parse and Load throw std::invalid_argument naming the line of a fault and quoting its start;
    // Load also names the file and refuses anything but a regular file, and files past MaxFileBytes.
    std::string ToText(int32_t screenWidth, int32_t screenHeight) const;
    static PointerScript Parse(const std::string& text, int32_t* screenWidth = nullptr,
                               int32_t* screenHeight = nullptr);
    static PointerScript Load(const std::string& path, int32_t* screenWidth = nullptr, int32_t* screenHeight = nullptr);
    void Save(const std::string& path, int32_t screenWidth, int32_t screenHeight) const;

    const std::map<uint64_t, std::vector<PointerEvent>>& Events() const { return events_; }

private:
    static PointerScript ParseFrom(const std::string& text, const std::string& source, int32_t* screenWidth,
                                   int32_t* screenHeight);
    std::map<uint64_t, std::vector<PointerEvent>> events_;
    std::map<uint64_t, double> steps_;
    std::optional<uint64_t> length_;
};

} // namespace Engine
