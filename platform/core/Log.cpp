#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace Engine {
namespace {

struct LogState {
    std::mutex mutex; // the slicer and saver workers may log too
    std::vector<LogEntry> entries;
    LogLevel printLevel = LogLevel::Info;
};

LogState& State() {
    // Built on first use, with thread-safe initialisation, so logging also works from other static
    // initialisers.
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

} // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.push_back({level, std::string(message)});
    // Relies on the enum running from least to most severe: with Warning as the print level, Info
    // is stored but not printed.
    if (level >= s.printLevel) {
        // A string_view need not end in a null, so the length is passed explicitly.
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
    }
}

std::vector<LogEntry> Log::Entries() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads log.
    return s.entries;
}

void Log::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.entries.clear();
}

bool Log::Contains(LogLevel level, std::string_view fragment) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (const auto& e : s.entries) {
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::SetPrintLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.printLevel = level;
}

} // namespace Engine
