#include "platform/ui/GuiLayer.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Gui.h"
#include "platform/ui/GuiFonts.h"
#include "platform/ui/GuiTextures.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/detail/TextPainter.h"

namespace Engine {
namespace {

#ifdef WOODLINE_GLES
constexpr const char* GlslVersion = "#version 300 es";
#else
constexpr const char* GlslVersion = "#version 330 core";
#endif

ImU32 ToImColor(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

} // namespace

GuiLayer::GuiLayer(World& world, SDL_Window* window, void* glContext) : world_(world), window_(window) {
    if (window_) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        // The backends attach to whichever context is current, so this layer's own is selected
        // first and the former one is put back afterwards.
        ImGui::SetCurrentContext(Context());
        ImGui_ImplSDL2_InitForOpenGL(window_, glContext);
        ImGui_ImplOpenGL3_Init(GlslVersion);
        if (previous) ImGui::SetCurrentContext(previous);
    }
    // Headless, the context (and with it the wait for the fonts) comes with the first frame, so a start
    // loads its first scene while the atlas is still being built.
    world_.AddSystem(*this);
}

GuiLayer::~GuiLayer() {
    // Leaves the world first, so no stage can run on a layer that is being torn down.
    world_.RemoveSystem(*this);
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    // Destroyed in mid-frame, the layer still has its window open; EndPass must close that before
    // ImGui ends the frame.
    if (inFrame_) {
        Gui::EndPass();
        ImGui::EndFrame();
    }
    if (window_) {
        // The backends keep their data in the context, so they shut down before it is destroyed.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(context_);
}

// Creates the context on first use and then returns the same one. The first call may block while
// GuiFonts finishes the atlas. The context borrows that atlas, so destroying it leaves the glyphs
// to other layers.
ImGuiContext* GuiLayer::Context() {
    if (context_) return context_;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext(&GuiFonts::Atlas());
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // A null name keeps ImGui from reading or writing a settings file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    if (previous) ImGui::SetCurrentContext(previous);
    return context_;
}

void GuiLayer::Run(FrameStage stage) {
    if (stage == FrameStage::Gui) Frame();
}

void GuiLayer::Frame() {
    BeginFrame();
    RunPasses();
    EndFrame();
}

void GuiLayer::BeginFrame() {
    if (inFrame_) return;
    ImGui::SetCurrentContext(Context());
    ImGuiIO& io = ImGui::GetIO();
    if (window_) {
        // The SDL backend fills in DisplaySize and DeltaTime, so both are read only after these
        // calls.
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    } else {
        const Vector2 screen = Canvas::ScreenSize();
        io.DisplaySize = ImVec2(screen.x, screen.y);
        io.DeltaTime = static_cast<float>(world_.clock().unscaledDeltaTime);
    }
    // Two frames can share a timestamp, and ImGui refuses a zero step.
    if (!(io.DeltaTime > 0)) io.DeltaTime = 1e-4f;
    displayWidth_ = io.DisplaySize.x;
    displayHeight_ = io.DisplaySize.y;
    // Sits between the backend's NewFrame, whose mouse state it overrides, and ImGui's, which
    // reads the result. It also needs the display size stored just above.
    FeedPointer();
    ImGui::NewFrame();
    Gui::BeginPass(displayWidth_, displayHeight_);
    inFrame_ = true;
}

void GuiLayer::RunPasses() {
    if (!inFrame_) return;
    ImGui::SetCurrentContext(context_);
    // Runs headless too, so controls still answer presses when nothing is drawn.
    world_.RunImmediateGuiPass();
    if (window_ || drawHeadless) DrawCanvases();
}

void GuiLayer::EndFrame() {
    if (!inFrame_) return;
    ImGui::SetCurrentContext(context_);
    Gui::EndPass();
    inFrame_ = false;
    if (window_ || drawHeadless) {
        // Render ends the frame itself; the other branch must call EndFrame because it skips
        // building draw data.
        ImGui::Render();
        ImDrawData* data = ImGui::GetDrawData();
        lastVertices_ = data ? static_cast<size_t>(data->TotalVtxCount) : 0;
        if (window_ && data) ImGui_ImplOpenGL3_RenderDrawData(data);
    } else {
        ImGui::EndFrame();
        lastVertices_ = 0;
    }
}

bool GuiLayer::ProcessEvent(const SDL_Event& event) {
    if (!window_) return false;
    // With a window, the constructor has already created the context, so no null check is needed
    // here.
    ImGui::SetCurrentContext(context_);
    return ImGui_ImplSDL2_ProcessEvent(&event);
}

bool GuiLayer::WantsPointer() const {
    if (!context_) return false; // no frame yet, so no window of ImGui's to want it
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // ImGui updates this flag in NewFrame, so the answer dates from the latest frame begun.
    const bool wants = ImGui::GetIO().WantCaptureMouse;
    ImGui::SetCurrentContext(previous);
    return wants;
}

void GuiLayer::FeedPointer() {
    ImGuiIO& io = ImGui::GetIO();
    if (!world_.Get<Input>()) {
        // This position is ImGui's mark for having no mouse, so nothing is hovered.
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        io.MouseDown[0] = false;
        return;
    }
    // Input counts pixels from the bottom-left; ImGui from the top-left, in display units.
    const Vector2 screen = Canvas::ScreenSize();
    const Vector2 p = Input::pointerPosition();
    // On a 1080 x 1920 screen shown at 540 x 960, a pointer at (270, 480) becomes (135, 720).
    io.MousePos = ImVec2(p.x * displayWidth_ / screen.x, (screen.y - p.y) * displayHeight_ / screen.y);
    if (releasePending_) {
        releasePending_ = false;
        io.MouseDown[0] = Input::GetPointer();
        return;
    }
    io.MouseDown[0] = Input::GetPointer() || Input::GetPointerDown();
    // A tap that begins and ends within one frame reports down without being held. It is shown as
    // pressed now and released in the next frame, so a button sees both edges and registers the
    // click.
    if (Input::GetPointerDown() && !Input::GetPointer()) releasePending_ = true;
}

void GuiLayer::DrawCanvases() {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const Vector2 screen = Canvas::ScreenSize();
    const float kx = displayWidth_ / screen.x, ky = displayHeight_ / screen.y;
    const detail::TextPainter painter = detail::CurrentTextPainter();
    for (Canvas* canvas : Canvas::InDrawOrder(world_)) {
        const float scale = canvas->scaleFactor();
        for (SceneObject* object : canvas->Elements()) {
            auto image = object->GetComponent<Image>();
            auto label = object->GetComponent<TextLabel>();
            if (!(image && image->IsActiveAndEnabled()) && !(label && label->IsActiveAndEnabled())) continue;
            const ScreenRect r = RectTransform::RectOf(*object);
            const ImVec2 a(r.x * kx, (screen.y - r.y - r.height) * ky);
            const ImVec2 b((r.x + r.width) * kx, (screen.y - r.y) * ky);
            if (image && image->IsActiveAndEnabled() && image->color.a > 0) {
                Color c = image->color;
                if (auto button = object->GetComponent<Button>(); button && button->isPressed())
                    c.r *= 0.8f, c.g *= 0.8f, c.b *= 0.8f;
                const float rounding =
                    std::min(image->cornerRadius * scale * kx, std::min(b.x - a.x, b.y - a.y) * 0.5f);
                if (uint64_t tex = GuiTextures::HandleOf(image->sprite.Get())) {
                    // Texture row 0 is the bottom one; the draw list's corner a is the top-left.
                    list.AddImageRounded(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b, ImVec2(0, 1),
                                         ImVec2(1, 0), ToImColor(c), rounding);
                } else {
                    list.AddRectFilled(a, b, ToImColor(c), rounding);
                }
            }
            if (label && label->IsActiveAndEnabled() && label->color.a > 0 && !label->text.empty()) {
                painter.Draw(list, label->Runs(), label->fontSize * scale * ky, {a.x, a.y, b.x - a.x, b.y - a.y},
                             label->color, label->alignment, label->wordWrap);
            }
        }
    }
}

} // namespace Engine
