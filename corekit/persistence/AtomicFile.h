// Replaces a file whole or not at all: the new bytes go to a temporary file beside it, are flushed
// to disk, and the temporary is renamed over the old file, whose folder is then flushed too; until then
// the old file stays as it was, and a failed or abandoned replacement removes its temporary (one a killed
// process left, the next replacement of the file). Depends on POSIX file calls and platform/core TempFiles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace CoreKit {

class AtomicFile {
public:
    enum class Step : int32_t { Create, Write, Flush, Close, Rename, SyncFolder };

    // Removes the temporaries of `target` that writers no longer alive left, then creates one beside
    // it; throws std::system_error naming it.
    explicit AtomicFile(std::string target);
    ~AtomicFile(); // removes the temporary unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Appends to the temporary, in pieces; throws std::system_error.
    void Write(std::string_view bytes);
    // Flushes the temporary to disk, closes it and renames it over the target; throws std::system_error.
    // Then flushes the folder, best effort: the file is replaced already, so that step does not fail.
    void Commit();

    // For tests: called before each file operation of every replacement; what it throws fails that operation
    // (at SyncFolder, after the rename, it only skips the flush of the folder).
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
