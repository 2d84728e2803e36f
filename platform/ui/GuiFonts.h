// The DejaVu font atlas every GuiLayer of the process shares: rasterised once, on a thread of its own when
// Prepare is called early (the app does, before it loads anything), else on first use. Per process.
// Depends on Dear ImGui and the engine log.
#pragma once

struct ImFontAtlas;

namespace Engine {

class GuiFonts {
public:
    // Starts building the atlas in the background; a second call, or one once it exists, does nothing.
    static void Prepare();
    // The built atlas: waits for Prepare's thread, or builds it now. It lives until the process exits.
    static ImFontAtlas& Atlas();
    // Whether text may hold this character: a line break, or one the atlas rasterises (Basic Latin and
    // Latin-1; the browser build ships the fonts cut to these, see apps/woodline/CMakeLists.txt).
    static bool Draws(char32_t codepoint);
};

} // namespace Engine
