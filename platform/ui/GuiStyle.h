// How an immediate-GUI label, button or group looks and takes up space: font
// size, margin, padding, border, overflow, fixed sizes, colours, alignment.
// Depends on RectOffset, TextLabel (alignment) and the reflection types.
#pragma once

#include <cstdint>

#include "platform/reflect/Color.h"
#include "platform/reflect/Fields.h"
#include "platform/ui/RectOffset.h"
#include "platform/ui/TextLabel.h"

namespace Engine {

struct GuiStyle {
    int32_t fontSize = 0; // pixels; 0 uses Gui's default size
    RectOffset margin;    // space kept around the control in layouts
    RectOffset padding;   // space between the control's edge and its text
    RectOffset border;    // frame widths, drawn in borderColor
    RectOffset overflow;  // how far the background reaches beyond the control's rect
    float fixedWidth = 0; // 0 sizes the control to its text
    float fixedHeight = 0;
    Color textColor = Color::White();
    Color background = Color::Clear();
    Color borderColor = Color::Clear();
    float cornerRadius = 0;
    TextLabel::Alignment alignment = TextLabel::Alignment::UpperLeft;
    bool wordWrap = false;
    bool bold = false;

    void Reflect(Fields& f) {
        f("fontSize", fontSize);
        f("margin", margin);
        f("padding", padding);
        f("border", border);
        f("overflow", overflow);
        f("fixedWidth", fixedWidth);
        f("fixedHeight", fixedHeight);
        f("textColor", textColor);
        f("background", background);
        f("borderColor", borderColor);
        f("cornerRadius", cornerRadius);
        f("alignment", alignment);
        f("wordWrap", wordWrap);
        f("bold", bold);
    }
};

} // namespace Engine
