// Replaces a file whole or not at all: the new bytes go to a temporary file beside it, are flushed
// to disk, and the temporary is renamed over the old file; until then the old file stays as it was,
// and a failed or abandoned replacement removes its temporary. Depends on POSIX file calls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace CoreKit {

class AtomicFile {
public:
    enum class Step : int32_t { Create, Write, Flush, Close, Rename };

    // Creates the temporary beside `target`; throws std::system_error naming it.
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // removes the temporary unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends to the temporary, in pieces; throws std::system_error.
    void Write(std::string_view bytes);
    // Flushes the temporary to disk, closes it and renames it over the target; throws std::system_error.
    void Commit();

    // For tests: called before each file operation of every replacement; what it throws fails that operation.
    static void SetFaultHook(std::function<void(Step)> hook);

private:
    void Check(Step step);
    [[noreturn]] static void Fail(int error, const std::string& what);

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool committed_ = false;
};

} // namespace CoreKit
