#include "platform/ui/GuiFonts.h"

#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <imgui.h>

#include "platform/core/Log.h"

namespace Engine {
namespace {

// Large glyphs keep HUD captions sharp at 1080 x 1920; smaller sizes are scaled down from them.
constexpr float LargeFontPixels = 64;
constexpr float WidgetFontPixels = 20;
// Pairs of first and last character, zero-ended, as ImGui takes them.
constexpr ImWchar GlyphRanges[] = {0x0020, 0x00FF, 0};

// Touches no ImGui context, so it may run while none exists on another thread.
void Build(ImFontAtlas& atlas) {
    ImFontConfig config;
    config.OversampleH = 1; // the large sizes need no horizontal oversampling, and the atlas builds faster
    config.OversampleV = 1;
    config.GlyphRanges = GlyphRanges;
    ImFont* widgets = atlas.AddFontFromFileTTF(WOODLINE_UI_FONT, WidgetFontPixels, &config);
    if (!widgets) {
        Log::Warning(std::string("GuiLayer: cannot read ") + WOODLINE_UI_FONT + "; using ImGui's built-in font");
        atlas.AddFontDefault();
    } else {
        atlas.AddFontFromFileTTF(WOODLINE_UI_FONT, LargeFontPixels, &config);
        if (!atlas.AddFontFromFileTTF(WOODLINE_UI_BOLD_FONT, LargeFontPixels, &config))
            atlas.AddFontFromFileTTF(WOODLINE_UI_FONT, LargeFontPixels, &config);
    }
    // Headless layers need the glyphs before their first frame too; a window's backend uploads these.
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
}

struct State {
    std::mutex mutex;
    std::unique_ptr<ImFontAtlas> atlas; // the worker's alone until it is joined
    std::thread worker;
    bool built = false;

    ~State() {
        if (worker.joinable()) worker.join();
    }
};

State& TheState() {
    static State state;
    return state;
}

} // namespace

void GuiFonts::Prepare() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (s.atlas) return;
    s.atlas = std::make_unique<ImFontAtlas>();
    try {
        s.worker = std::thread([atlas = s.atlas.get()] { Build(*atlas); });
    } catch (const std::system_error&) {
        // No thread to be had: Atlas builds it when first asked.
    }
}

ImFontAtlas& GuiFonts::Atlas() {
    State& s = TheState();
    std::lock_guard lock(s.mutex);
    if (!s.atlas) s.atlas = std::make_unique<ImFontAtlas>();
    if (s.worker.joinable()) {
        s.worker.join();
        s.built = true;
    }
    if (!s.built) {
        Build(*s.atlas);
        s.built = true;
    }
    return *s.atlas;
}

bool GuiFonts::Draws(char32_t codepoint) {
    if (codepoint == U'\n') return true;
    for (const ImWchar* r = GlyphRanges; r[0] != 0; r += 2)
        if (codepoint >= r[0] && codepoint <= r[1]) return true;
    return false;
}

} // namespace Engine
