/*
 * Draws the panel anew on each OnImmediateGui call; the press is counted before the second label's
 * text is built.
 */
#include "DemoGui.h"

#include <string>

#include "platform/reflect/Fields.h"
#include "platform/ui/Gui.h"

using namespace Engine;

void DemoGui::Reflect(Fields& f) { f("presses", presses); }

void DemoGui::OnImmediateGui() {
    // Held by value, so the changes below stay with this button.
    GuiStyle button = Gui::ButtonStyle();
    button.fontSize = 24;
    button.fixedWidth = 150;
    button.fixedHeight = 56;
    button.background = {0.3f, 0.72f, 0.42f, 1};
    button.cornerRadius = 12;
    if (Gui::Button(GuiRect{20, 20, 150, 56}, "Press", button)) ++presses;
    GuiStyle label = Gui::LabelStyle();
    label.fontSize = 22;
    label.textColor = {0.16f, 0.12f, 0.09f, 1};
    Gui::Label(GuiRect{190, 20, 320, 28}, "Immediate GUI", label);
    Gui::Label(GuiRect{190, 50, 320, 28}, "Presses: " + std::to_string(presses), label);
}
