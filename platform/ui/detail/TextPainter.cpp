#include "platform/ui/detail/TextPainter.h"

#include <algorithm>
#include <cfloat>

#include <imgui.h>

namespace Engine::detail {

namespace {
constexpr float LineSpacing = 1.15f;

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
} // namespace

std::vector<TextPainter::Line> TextPainter::Layout(const std::vector<TextLabel::Run>& runs, float size,
                                                   float wrapWidth) const {
    std::vector<Line> lines(1);
    auto widthOf = [&](const char* b, const char* e, bool bold) {
        ImFont* f = bold && bold_ ? bold_ : regular_;
        return f->CalcTextSizeA(size, FLT_MAX, 0, b, e).x;
    };
    for (const auto& run : runs) {
        const char* p = run.text.data();
        const char* end = p + run.text.size();
        while (p < end) {
            if (*p == '\n') {
                lines.emplace_back();
                ++p;
                continue;
            }
            // A word with the spaces after it moves to the next line as a whole.
            const char* q = p;
            while (q < end && *q != ' ' && *q != '\n')
                ++q;
            while (q < end && *q == ' ')
                ++q;
            const float w = widthOf(p, q, run.bold);
            const char* wordEnd = q;
            while (wordEnd > p && wordEnd[-1] == ' ')
                --wordEnd;
            const float inkWidth = widthOf(p, wordEnd, run.bold);
            Line& line = lines.back();
            if (wrapWidth > 0 && !line.pieces.empty() && line.width + inkWidth > wrapWidth) lines.emplace_back();
            lines.back().pieces.push_back({p, q, run.bold, w});
            lines.back().width += w;
            p = q;
        }
    }
    // Trailing spaces do not count for alignment.
    for (auto& line : lines) {
        if (line.pieces.empty()) continue;
        Piece& last = line.pieces.back();
        const char* e = last.end;
        while (e > last.begin && e[-1] == ' ')
            --e;
        if (e != last.end) line.width -= last.width - widthOf(last.begin, e, last.bold);
    }
    return lines;
}

void TextPainter::Measure(const std::vector<TextLabel::Run>& runs, float size, float wrapWidth, float& width,
                          float& height) const {
    auto lines = Layout(runs, size, wrapWidth);
    width = 0;
    for (auto& l : lines)
        width = std::max(width, l.width);
    height = static_cast<float>(lines.size()) * size * LineSpacing;
}

void TextPainter::Draw(ImDrawList& list, const std::vector<TextLabel::Run>& runs, float size, const TextBox& box,
                       Color color, TextLabel::Alignment alignment, bool wrap) const {
    if (runs.empty() || size <= 0) return;
    auto lines = Layout(runs, size, wrap ? box.width : 0);
    const int a = static_cast<int>(alignment);
    // Relies on the order of the Alignment values, three columns to a row: MiddleRight is 5,
    // giving column 2 and row 1.
    const int column = a % 3, row = a / 3; // left/centre/right, upper/middle/lower
    const float lineHeight = size * LineSpacing;
    const float total = lineHeight * static_cast<float>(lines.size());
    // Text taller than the box gives a negative offset here, so centred text spills evenly over
    // both edges and lower-aligned text over the top.
    float y = box.y + (row == 0 ? 0 : row == 1 ? (box.height - total) * 0.5f : box.height - total);
    // The extra line spacing sits half above and half below the glyphs.
    y += (lineHeight - size) * 0.5f;
    const ImU32 col = ToImColor(color);
    for (const auto& line : lines) {
        float x = box.x + (column == 0 ? 0 : column == 1 ? (box.width - line.width) * 0.5f : box.width - line.width);
        for (const auto& piece : line.pieces) {
            ImFont* f = piece.bold && bold_ ? bold_ : regular_;
            list.AddText(f, size, ImVec2(x, y), col, piece.begin, piece.end);
            // Advances by the full piece width, trailing spaces included, which keeps the gap
            // before the next word.
            x += piece.width;
        }
        y += lineHeight;
    }
}

} // namespace Engine::detail

namespace Engine::detail {
TextPainter CurrentTextPainter() {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // The size checks cover an atlas without the dedicated fonts: regular falls back to ImGui's
    // current font, and bold to regular.
    ImFont* regular = atlas->Fonts.Size > LargeFontIndex ? atlas->Fonts[LargeFontIndex] : ImGui::GetFont();
    ImFont* bold = atlas->Fonts.Size > BoldFontIndex ? atlas->Fonts[BoldFontIndex] : regular;
    return TextPainter(regular, bold);
}
} // namespace Engine::detail
