#include "platform/ui/TextLabel.h"

#include "platform/reflect/Fields.h"

namespace Engine {

void TextLabel::Reflect(Fields& f) {
    f("text", text);
    f("color", color);
    f("fontSize", fontSize);
    f("alignment", alignment);
    f("richText", richText);
    f("wordWrap", wordWrap);
    f("raycastTarget", raycastTarget);
    f.Operation<std::string>("SetText", [this](const std::string& s) { SetText(s); });
}

std::vector<TextLabel::Run> TextLabel::ParseRuns(const std::string& text, bool richText) {
    std::vector<Run> runs;
    if (!richText) {
        if (!text.empty()) runs.push_back({text, false});
        return runs;
    }
    // Tags nest, so "<b><b>x</b></b>" stays bold to the end.
    int depth = 0;
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        bool bold = depth > 0;
        if (!runs.empty() && runs.back().bold == bold)
            runs.back().text += current;
        else
            runs.push_back({current, bold});
        current.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "<b>") == 0) {
            flush();
            ++depth;
            i += 3;
        } else if (text.compare(i, 4, "</b>") == 0) {
            flush();
            if (depth > 0) --depth;
            i += 4;
        } else {
            current += text[i++];
        }
    }
    flush();
    return runs;
}

std::vector<TextLabel::Run> TextLabel::Runs() const { return ParseRuns(text, richText); }

std::string TextLabel::PlainText() const {
    std::string out;
    for (auto& r : Runs())
        out += r.text;
    return out;
}

} // namespace Engine
