// In the browser build, the data folder is an IndexedDB-backed folder (IDBFS) that the page
// mounts and loads before main; this copies its changes back to IndexedDB. Elsewhere a no-op.
// Depends on emscripten only when built for the web.
#pragma once

namespace Engine {

class BrowserStorage {
public:
    // Starts copying the data folder to IndexedDB; returns at once. A request made while a copy
    // runs is folded into one more copy after it, so the last write always reaches the database.
    static void Persist();
};

} // namespace Engine
