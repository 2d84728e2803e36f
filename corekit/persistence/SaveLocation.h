// Where a saver keeps its file: the editor path under Assets/, the build path in the app's data
// folder (asked for once, when the saver is made), and the plain file operations on it.
// Depends on platform/services AppPaths, platform/core RegularFile and std::filesystem.
#pragma once

#include <cstddef>
#include <string>

namespace CoreKit {

class SaveLocation {
public:
    // `fileName` such as "data.json".
    explicit SaveLocation(const std::string& fileName);

    const std::string& EditorPath() const { return editorPath_; }
    const std::string& BuildPath() const { return buildPath_; }
    // Throws std::runtime_error when the data folder could not be had when the saver was made.
    std::string Current() const;

    // False only when the file is certainly not there; a file that cannot be checked counts as
    // present, so reading it reports why rather than a first-run record replacing it.
    static bool Exists(const std::string& path);
    // A save file has at most this many bytes, as a scene file.
    static constexpr size_t MaxBytes = size_t{64} << 20;

    // The whole file; throws std::system_error (Engine::RegularFileError) naming the path, also for a
    // pipe, device or folder in the file's place, refused before a byte is read, and for a file of more
    // than MaxBytes, refused before more than that is read. `opened` says whether the failure came after
    // a regular file was opened.
    static std::string Read(const std::string& path, bool& opened);
    // Creates the file's folder when missing (the editor's Assets/); throws std::filesystem_error.
    static void MakeFolderFor(const std::string& path);
    static void Remove(const std::string& path);

private:
    std::string editorPath_;
    std::string buildPath_;
    std::string buildPathError_; // why there is no build path
};

} // namespace CoreKit
