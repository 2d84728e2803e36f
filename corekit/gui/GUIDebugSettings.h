// The value debugger's settings asset: row sizes and the rows' text style, read from the resource
// of that name in the assets folder. Depends on GUIStyleSettings, platform/assets and the engine log.
#pragma once

#include <string>

#include "corekit/gui/GUIStyleSettings.h"
#include "platform/reflect/Fields.h"

namespace CoreKit {

struct GUIDebugSettings {
    // The resource the debugger loads: resources/<name>.json under the assets folder.
    static constexpr const char* ResourceName = "GUIDebugSettings";

    float guiItemHeight = 72;
    float guiItemWidth = 144;
    GUIStyleSettings guiStyle;

    void Reflect(Engine::Fields& f) {
        f("guiItemHeight", guiItemHeight);
        f("guiItemWidth", guiItemWidth);
        f("guiStyle", guiStyle);
    }

    // The settings stored under `name`. A missing or malformed file logs one error naming the file and
    // what was wrong and gives the defaults, so the debugger can always draw.
    static GUIDebugSettings Load(const std::string& name = ResourceName);
};

} // namespace CoreKit
