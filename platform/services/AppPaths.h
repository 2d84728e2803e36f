// Where the app keeps its per-user data, and whether it runs inside the editor;
// per process. Depends on the environment (XDG_DATA_HOME, HOME) and std::filesystem only.
#pragma once

#include <filesystem>

namespace Engine {

class AppPaths {
public:
    // The override if set, else $XDG_DATA_HOME/woodline, else
    // $HOME/.local/share/woodline. Created with its parents on each call;
    // throws std::runtime_error naming the path if that is impossible.
    static std::filesystem::path DataDir();

    // What --data-dir sets; an empty path clears it.
    static void SetDataDirOverride(const std::filesystem::path& path);

    // Whether the app runs inside the authoring editor. This program has none, so it is off unless a
    // test or a tool turns it on; the savers then keep their files under Assets/ in the working folder.
    static bool InsideEditor();
    static void SetInsideEditor(bool insideEditor);
};

} // namespace Engine
