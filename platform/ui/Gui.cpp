#include "platform/ui/Gui.h"

#include <algorithm>
#include <vector>

#include <imgui.h>

#include "platform/core/Log.h"
#include "platform/ui/GuiTextures.h"
#include "platform/ui/detail/TextPainter.h"

namespace Engine {
namespace {

// The origin is where the content starts and stays put, the cursor is where the next control goes,
// and the extent is the space used so far, margins included.
struct Group {
    bool horizontal = false;
    float originX = 0, originY = 0;
    float cursorX = 0, cursorY = 0;
    float extentW = 0, extentH = 0;
    // Kept until EndHorizontal, which needs its padding, fixed size and margin to place the
    // finished group.
    GuiStyle style;
};

// While active, groups holds at least the vertical root group, which Place relies on. EndPass
// leaves last alone, so LastRect still answers until the next BeginPass.
struct Pass {
    bool active = false;
    int nextId = 0;
    std::vector<Group> groups;
    GuiRect last;
};

// Shared by every caller in the process and not locked, so passes must not overlap or run on
// different threads.
Pass& State() {
    static Pass pass;
    return pass;
}

// The warned flag is shared by all callers: the first misplaced call is logged and later ones stay
// silent, even from another control.
bool Ready(const char* what) {
    if (State().active) return true;
    static bool warned = false;
    if (!warned) Log::Warning(std::string("Gui.") + what + " called outside a GUI pass; it does nothing there");
    warned = true;
    return false;
}

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

float FontSize(const GuiStyle& s) { return static_cast<float>(s.fontSize > 0 ? s.fontSize : Gui::DefaultFontSize); }

std::vector<TextLabel::Run> RunsOf(const std::string& text, const GuiStyle& style) {
    auto runs = TextLabel::ParseRuns(text, true);
    if (style.bold)
        for (auto& r : runs)
            r.bold = true;
    return runs;
}

// Takes the next place in the current group.
GuiRect Place(float w, float h, const RectOffset& margin) {
    // Margins add up between neighbours. In a fresh horizontal group at (0, 0), a 100 x 40 control
    // with margins of 4 on every side gets the rect (4, 4, 100, 40), moves cursorX to 108 and
    // makes the extent 108 x 48.
    Group& g = State().groups.back();
    GuiRect r{g.cursorX + static_cast<float>(margin.left), g.cursorY + static_cast<float>(margin.top), w, h};
    const float outerW = static_cast<float>(margin.horizontal()) + w;
    const float outerH = static_cast<float>(margin.vertical()) + h;
    if (g.horizontal) {
        g.cursorX += outerW;
        g.extentW = g.cursorX - g.originX;
        g.extentH = std::max(g.extentH, outerH);
    } else {
        g.cursorY += outerH;
        g.extentH = g.cursorY - g.originY;
        g.extentW = std::max(g.extentW, outerW);
    }
    State().last = r;
    return r;
}

GuiRect LayoutRect(const std::string& text, const GuiStyle& style) {
    float w = style.fixedWidth, h = style.fixedHeight;
    if (w <= 0 || h <= 0) {
        float tw = 0, th = 0;
        detail::CurrentTextPainter().Measure(RunsOf(text, style), FontSize(style),
                                             style.wordWrap ? style.fixedWidth : 0, tw, th);
        if (w <= 0) w = tw + static_cast<float>(style.padding.horizontal());
        if (h <= 0) h = th + static_cast<float>(style.padding.vertical());
    }
    return Place(w, h, style.margin);
}

void DrawBox(const GuiRect& r, const std::string& text, const GuiStyle& style, float shade) {
    ImDrawList& list = *ImGui::GetWindowDrawList();
    if (style.background.a > 0) {
        Color bg = style.background;
        bg.r *= shade, bg.g *= shade, bg.b *= shade;
        const RectOffset& o = style.overflow;
        list.AddRectFilled(
            ImVec2(r.x - static_cast<float>(o.left), r.y - static_cast<float>(o.top)),
            ImVec2(r.x + r.width + static_cast<float>(o.right), r.y + r.height + static_cast<float>(o.bottom)),
            ToImColor(bg), style.cornerRadius);
    }
    if (style.borderColor.a > 0) {
        const ImU32 c = ToImColor(style.borderColor);
        const RectOffset& b = style.border;
        const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        if (b.left > 0) list.AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + static_cast<float>(b.left), y1), c);
        if (b.right > 0) list.AddRectFilled(ImVec2(x1 - static_cast<float>(b.right), y0), ImVec2(x1, y1), c);
        if (b.top > 0) list.AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + static_cast<float>(b.top)), c);
        if (b.bottom > 0) list.AddRectFilled(ImVec2(x0, y1 - static_cast<float>(b.bottom)), ImVec2(x1, y1), c);
    }
    const RectOffset& p = style.padding;
    detail::TextBox box{r.x + static_cast<float>(p.left), r.y + static_cast<float>(p.top),
                        r.width - static_cast<float>(p.horizontal()), r.height - static_cast<float>(p.vertical())};
    detail::CurrentTextPainter().Draw(list, RunsOf(text, style), FontSize(style), box, style.textColor, style.alignment,
                                      style.wordWrap);
}

// ImGui's press-and-release-over behaviour at an absolute rect; ids follow the call order of the pass.
bool Interact(const GuiRect& r, bool* held) {
    // All buttons share the label "##control", so the pushed number tells them apart. Only buttons
    // take a number; keep their sequence steady while a press is held, or the press passes to
    // another button.
    ImGui::PushID(State().nextId++);
    ImGui::SetCursorScreenPos(ImVec2(r.x, r.y));
    // ImGui asserts on a zero-sized invisible button, so each side is at least one pixel here;
    // drawing still uses the real rect.
    const bool clicked = ImGui::InvisibleButton("##control", ImVec2(std::max(r.width, 1.0f), std::max(r.height, 1.0f)));
    // Refers to the last item submitted, so it must directly follow the button.
    if (held) *held = ImGui::IsItemActive();
    ImGui::PopID();
    return clicked;
}

} // namespace

GuiStyle Gui::LabelStyle() {
    GuiStyle s;
    s.padding = {2, 2, 2, 2};
    return s;
}

GuiStyle Gui::ButtonStyle() {
    GuiStyle s;
    s.padding = {12, 12, 8, 8};
    s.margin = {4, 4, 4, 4};
    s.background = Color(0.22f, 0.22f, 0.24f, 0.9f);
    s.cornerRadius = 8;
    s.alignment = TextLabel::Alignment::MiddleCenter;
    return s;
}

bool Gui::Button(const GuiRect& rect, const Object* texture) {
    if (!Ready("Button")) return false;
    // An explicit rect is recorded for LastRect but does not move the group's cursor, so laid-out
    // controls may overlap it.
    State().last = rect;
    bool held = false;
    const bool clicked = Interact(rect, &held);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const ImVec2 a(rect.x, rect.y), b(rect.x + rect.width, rect.y + rect.height);
    const float shade = held ? 0.75f : 1.0f;
    if (uint64_t handle = GuiTextures::HandleOf(texture)) {
        list.AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(handle)), a, b, ImVec2(0, 0), ImVec2(1, 1),
                      ToImColor(Color(shade, shade, shade, 1)));
    } else {
        // Darkening black would not show, so a held button without a texture turns grey instead.
        list.AddRectFilled(a, b, ToImColor(held ? Color(0.25f, 0.25f, 0.25f, 1) : Color::Black()));
    }
    return clicked;
}

bool Gui::Button(const GuiRect& rect, const std::string& text, const GuiStyle& style) {
    if (!Ready("Button")) return false;
    State().last = rect;
    bool held = false;
    const bool clicked = Interact(rect, &held);
    DrawBox(rect, text, style, held ? 0.75f : 1.0f);
    return clicked;
}

bool Gui::Button(const std::string& text, const GuiStyle& style) {
    if (!Ready("Button")) return false;
    // Runs first because the same rect serves the click test and the drawing; it also advances the
    // group.
    const GuiRect r = LayoutRect(text, style);
    bool held = false;
    const bool clicked = Interact(r, &held);
    DrawBox(r, text, style, held ? 0.75f : 1.0f);
    return clicked;
}

void Gui::Label(const std::string& text, const GuiStyle& style) {
    if (!Ready("Label")) return;
    DrawBox(LayoutRect(text, style), text, style, 1);
}

void Gui::Label(const GuiRect& rect, const std::string& text, const GuiStyle& style) {
    if (!Ready("Label")) return;
    State().last = rect;
    DrawBox(rect, text, style, 1);
}

void Gui::BeginHorizontal(const GuiStyle& style) {
    if (!Ready("BeginHorizontal")) return;
    const Group& parent = State().groups.back();
    Group g;
    g.horizontal = true;
    g.style = style;
    // With the parent's cursor at x 10, a left margin of 4 and a left padding of 12, content
    // starts at 26. The parent's cursor does not move until EndHorizontal.
    g.originX = g.cursorX = parent.cursorX + static_cast<float>(style.margin.left + style.padding.left);
    g.originY = g.cursorY = parent.cursorY + static_cast<float>(style.margin.top + style.padding.top);
    // Must come after the last use of parent, since growing the vector may leave that reference
    // dangling.
    State().groups.push_back(g);
}

void Gui::EndHorizontal() {
    if (!Ready("EndHorizontal")) return;
    // The root group has to stay on the stack, because Place takes the back of it without
    // checking.
    if (State().groups.size() < 2) {
        Log::Warning("Gui.EndHorizontal without a matching BeginHorizontal");
        return;
    }
    const Group g = State().groups.back();
    State().groups.pop_back();
    float w = g.extentW + static_cast<float>(g.style.padding.horizontal());
    float h = g.extentH + static_cast<float>(g.style.padding.vertical());
    // A fixed size replaces the measured one for the parent's layout only; the contents are
    // already drawn and are not clipped.
    if (g.style.fixedWidth > 0) w = g.style.fixedWidth;
    if (g.style.fixedHeight > 0) h = g.style.fixedHeight;
    // Called after the pop so that it advances the parent; LastRect then gives the whole group's
    // rect.
    Place(w, h, g.style.margin);
}

GuiRect Gui::LastRect() { return State().last; }
bool Gui::InPass() { return State().active; }

void Gui::BeginPass(float displayWidth, float displayHeight) {
    Pass& p = State();
    p = Pass{};
    p.active = true;
    p.groups.push_back(Group{});
    // One borderless window over the whole display hosts every control of the pass.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(displayWidth, displayHeight));
    // Begin reads these values, so they are pushed before it and stay in force until EndPass pops
    // them.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::Begin("##woodline-gui", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
}

void Gui::EndPass() {
    Pass& p = State();
    if (!p.active) return;
    // The unclosed group is dropped with the stack, so it cannot shift the next pass.
    if (p.groups.size() > 1) Log::Warning("Gui: a BeginHorizontal was not ended in this pass");
    ImGui::End();
    // The count must match the three pushes in BeginPass.
    ImGui::PopStyleVar(3);
    p.active = false;
    p.groups.clear();
}

} // namespace Engine
