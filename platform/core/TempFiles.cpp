#include "platform/core/TempFiles.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>

namespace Engine {
namespace {

constexpr std::string_view Marker = ".tmp-";

// The writer's PID of a temporary's file name and the name of its target, or 0 when `file` is no temporary.
pid_t WriterOf(std::string_view file, std::string_view& target) {
    const size_t at = file.rfind(Marker);
    if (at == std::string_view::npos || at == 0) return 0;
    const char* p = file.data() + at + Marker.size();
    const char* end = file.data() + file.size();
    pid_t pid = 0;
    auto [afterPid, pidError] = std::from_chars(p, end, pid);
    if (pidError != std::errc() || afterPid == p || afterPid == end || *afterPid != '-' || pid <= 0) return 0;
    unsigned long long counter = 0;
    auto [afterCounter, counterError] = std::from_chars(afterPid + 1, end, counter);
    if (counterError != std::errc() || afterCounter == afterPid + 1 || afterCounter != end) return 0;
    target = file.substr(0, at);
    return pid;
}

} // namespace

std::string TempFiles::NameFor(const std::string& target) {
    static std::atomic<uint64_t> counter{0};
    return target + std::string(Marker) + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

size_t TempFiles::RemoveStale(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& owned) {
    namespace fs = std::filesystem;
    size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        std::string_view target;
        const pid_t pid = WriterOf(file, target);
        if (pid == 0 || pid == ::getpid() || !owned(target)) continue;
        // A PID without a process is a dead writer's; one that only cannot be signalled (EPERM) is alive.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) ++removed;
    }
    return removed;
}

} // namespace Engine
