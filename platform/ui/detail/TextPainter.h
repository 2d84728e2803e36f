// Lays out and draws runs of regular and bold text in a rectangle with an
// alignment and optional word wrap, into an ImGui draw list. Used by the GUI and
// canvas drawing only. Depends on TextLabel's runs; ImGui types are only named.
#pragma once

#include <vector>

#include "platform/reflect/Color.h"
#include "platform/ui/TextLabel.h"

struct ImDrawList;
struct ImFont;

namespace Engine::detail {

struct TextBox {
    float x = 0, y = 0, width = 0, height = 0; // top-left origin, pixels
};

class TextPainter {
public:
    TextPainter(ImFont* regular, ImFont* bold) : regular_(regular), bold_(bold) {}

    // Size the text takes at that font size; wrapWidth <= 0 breaks only at newlines.
    void Measure(const std::vector<TextLabel::Run>& runs, float size, float wrapWidth, float& width,
                 float& height) const;
    void Draw(ImDrawList& list, const std::vector<TextLabel::Run>& runs, float size, const TextBox& box, Color color,
              TextLabel::Alignment alignment, bool wrap) const;

private:
    struct Piece {
        const char* begin;
        const char* end;
        bool bold;
        float width;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0;
    };
    std::vector<Line> Layout(const std::vector<TextLabel::Run>& runs, float size, float wrapWidth) const;

    ImFont* regular_;
    ImFont* bold_;
};

} // namespace Engine::detail

namespace Engine::detail {
// Where GuiLayer puts its fonts in the atlas: ImGui's own widgets use the first.
inline constexpr int LargeFontIndex = 1;
inline constexpr int BoldFontIndex = 2;
// A painter with the large regular and bold fonts of the current ImGui context.
TextPainter CurrentTextPainter();
} // namespace Engine::detail
