// The engine log: information, warning and error entries to stderr and to an
// in-memory sink that tests read and clear. Per process. Depends on nothing of ours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel : int32_t { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // The in-memory sink keeps every entry since the last Clear.
    static std::vector<LogEntry> Entries();
    static void Clear();
    static bool Contains(LogLevel level, std::string_view fragment);

    // Entries below this level are kept in the sink but not printed.
    static void SetPrintLevel(LogLevel level);
};

} // namespace Engine
