// Text on a canvas: colour, size in canvas units, alignment in its rect and
// <b>bold</b> tags, drawn in DejaVu Sans by the GuiLayer. Depends on platform/core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/Color.h"

namespace Engine {

class TextLabel final : public Component {
public:
    enum class Alignment : int32_t {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    // A stretch of text in one weight.
    struct Run {
        std::string text;
        bool bold = false;
        friend bool operator==(const Run&, const Run&) = default;
    };

    std::string text;
    Color color = Color::Black();
    float fontSize = 36; // canvas units
    Alignment alignment = Alignment::MiddleCenter;
    bool richText = true;       // <b> and </b> switch the weight; other text is shown as written
    bool wordWrap = true;       // break lines at spaces to fit the rect's width
    bool raycastTarget = false; // captions let touches through to what lies behind

    void Reflect(Fields& f) override;
    void SetText(std::string value) { text = std::move(value); }

    // The text split into runs of one weight; without rich text, one plain run.
    std::vector<Run> Runs() const;
    // The text without tags.
    std::string PlainText() const;
    static std::vector<Run> ParseRuns(const std::string& text, bool richText);
};

} // namespace Engine
