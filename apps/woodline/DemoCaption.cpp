/*
 * Steps a label through its texts, going from the last to the first; an empty list changes
 * nothing.
 */
#include "DemoCaption.h"

#include "platform/reflect/Fields.h"

void DemoCaption::Reflect(Engine::Fields& f) {
    f("label", label);
    f("texts", texts);
    f("shown", shown);
    f.Operation("Next", [this] { Next(); });
}

void DemoCaption::Next() {
    if (texts.empty()) return;
    shown = (shown + 1) % static_cast<int32_t>(texts.size());
    label->text = texts[static_cast<size_t>(shown)];
}
