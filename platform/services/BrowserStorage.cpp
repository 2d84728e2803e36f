#include "platform/services/BrowserStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace Engine {

void BrowserStorage::Persist() {
#ifdef __EMSCRIPTEN__
    // Module.woodlineSaved counts finished copies, so a page (and its tests) can wait for one.
    // The block is JavaScript, which the C++ formatter would break ("=>" becomes "= >").
    // clang-format off
    EM_ASM({
        if (Module.woodlineSyncing) { Module.woodlineSyncAgain = true; return; }
        const run = () => {
            Module.woodlineSyncing = true;
            FS.syncfs(false, (err) => {
                Module.woodlineSyncing = false;
                if (err) console.warn('woodline: saving to IndexedDB failed: ' + err);
                else Module.woodlineSaved = (Module.woodlineSaved || 0) + 1;
                if (Module.woodlineSyncAgain) { Module.woodlineSyncAgain = false; run(); }
            });
        };
        run();
    });
    // clang-format on
#endif
}

} // namespace Engine
