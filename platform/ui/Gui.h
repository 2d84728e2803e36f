// The immediate GUI for OnImmediateGui: buttons, labels and horizontal groups laid
// out or placed in GuiRects (pixels from the top-left), drawn with Dear ImGui. Works
// only inside a pass that a GuiLayer runs. Depends on GuiStyle, GuiRect, GuiTextures,
// TextPainter and Dear ImGui.
#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/ui/GuiRect.h"
#include "platform/ui/GuiStyle.h"

namespace Engine {

class Gui {
public:
    // Pixel size of text when a style leaves fontSize at 0.
    static constexpr int32_t DefaultFontSize = 24;

    // Copies of the default styles, to adjust per call.
    static GuiStyle LabelStyle();
    static GuiStyle ButtonStyle();

    // True on the pass in which a press on the button is released over it.
    // A texture without a GPU handle (or none) draws as a black square.
    static bool Button(const GuiRect& rect, const Object* texture);
    static bool Button(const GuiRect& rect, const std::string& text, const GuiStyle& style = ButtonStyle());
    static bool Button(const std::string& text, const GuiStyle& style = ButtonStyle());

    static void Label(const std::string& text, const GuiStyle& style = LabelStyle());
    static void Label(const GuiRect& rect, const std::string& text, const GuiStyle& style = LabelStyle());

    // Controls between these are laid out left to right; the group takes the style's margin and padding.
    static void BeginHorizontal(const GuiStyle& style = {});
    static void EndHorizontal();

    // The rect of the last control placed.
    static GuiRect LastRect();
    static bool InPass();

    // For GuiLayer: the pass spans one ImGui frame over a display of that size.
    static void BeginPass(float displayWidth, float displayHeight);
    static void EndPass();
};

} // namespace Engine
