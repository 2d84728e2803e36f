// Temporary files that writers put beside the file they replace, named "TARGET.tmp-PID-N" after the writing
// process, and the sweep that removes those a killed writer left behind. Depends on POSIX process calls and
// std::filesystem.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class TempFiles {
public:
    // A name for a new temporary beside `target`, not handed out before in this process.
    static std::string NameFor(const std::string& target);
    // Removes every regular file "NAME.tmp-PID-N" in `folder` whose NAME `owned` accepts and whose process
    // is gone (no process has that PID); a live process's temporary may still be being written and is
    // kept. Best effort: what cannot be listed or removed stays. Returns how many were removed.
    static size_t RemoveStale(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view name)>& owned);
};

} // namespace Engine
