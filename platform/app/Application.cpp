#include "platform/app/Application.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Random.h"
#include "platform/render/GlBackend.h"
#include "platform/render/RenderAssets.h"
#include "platform/services/AppPaths.h"
#include "platform/services/KeyValueStore.h"
#include "platform/ui/GuiTextures.h"

namespace Engine {

namespace {

// A frame should not pay for fresh pages: big blocks (textures, meshes, a cut's arrays) come from
// the heap, and freed memory stays mapped for the next one, instead of an mmap, a page fault per
// page and an munmap per block (whose lock also stalls the other threads' page faults).
void KeepFreedMemory() {
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        return true;
    }();
    (void)once;
#endif
}

} // namespace

Application::Application(const AppSettings& settings) : settings_(settings) {
    KeepFreedMemory();
    AppPaths::SetDataDirOverride(settings.dataDir);
    KeyValueStore::Close(); // reopened lazily in the chosen data folder
    if (settings.seed) Random::InitState(*settings.seed);
    world_ = std::make_unique<World>();
    loader_ = std::make_unique<SceneLoader>(*world_);
    loader_->Attach();
    world_->SetBuildScenes({settings.mainScene});
    RenderAssets::Install(*world_, *loader_);
    AudioSystem::Install(*world_, *loader_); // silent (the null device) until a window opens the output
    input_ = std::make_unique<Input>(*world_);
    events_ = std::make_unique<EventSystem>(*world_, *input_); // after Input: it reads this frame's pointer
    renderer_ = std::make_unique<Renderer>(*world_);
    gui_ = std::make_unique<GuiLayer>(*world_);
    int32_t w = settings.screenWidth, h = settings.screenHeight;
    if (!settings.replayPath.empty()) {
        // The recording's screen size wins, so positions mean what they meant.
        replay_ = PointerScript::Load(settings.replayPath, &w, &h);
        input_->SetSource(&*replay_);
    }
    input_->SetScreenSize(w, h);
    if (!settings.recordPath.empty()) {
        input_->AddListener([this](uint64_t frame, const std::vector<PointerEvent>& events) {
            for (const auto& e : events)
                recording_.Add(frame, e);
        });
    }
}

Application::~Application() {
    gui_.reset();
    if (renderer_) renderer_->SetBackend(nullptr); // GL objects go while their context lives
    renderer_.reset();
    events_.reset();
    input_.reset();
    loader_.reset();
    world_.reset();
    KeyValueStore::Close();
}

void Application::AttachWindow(SDL_Window* window, void* glContext) {
#ifdef WOODLINE_GLES
    renderer_->SetBackend(std::make_unique<GlBackend>(true));
#else
    renderer_->SetBackend(std::make_unique<GlBackend>());
#endif
    gui_.reset();
    gui_ = std::make_unique<GuiLayer>(*world_, window, glContext);
    GuiTextures::SetSource([](const Object& o) -> uint64_t {
        auto* t = dynamic_cast<const Texture2D*>(&o);
        return t ? GlBackend::TextureName(*t) : 0;
    });
#ifdef __EMSCRIPTEN__
    // Browsers refuse sound before a gesture: the output opens at the first touch.
    input_->AddListener([this, opened = false](uint64_t, const std::vector<PointerEvent>& events) mutable {
        if (opened) return;
        for (const PointerEvent& e : events) {
            if (e.action != PointerAction::Down) continue;
            opened = true;
            AudioSystem::Of(*world_).OpenOutput();
            return;
        }
    });
#else
    AudioSystem::Of(*world_).OpenOutput();
#endif
}

void Application::DetachWindow() {
    AudioSystem::Of(*world_).SetDevice(std::make_unique<NullAudioDevice>());
    GuiTextures::SetSource(nullptr);
    gui_.reset();
    renderer_->SetBackend(nullptr);
    gui_ = std::make_unique<GuiLayer>(*world_);
}

void Application::SetLiveInput(InputSource* source) {
    if (!replay_) input_->SetSource(source);
}

double Application::FrameStep(double measured) {
    const uint64_t frame = world_->clock().frameCount + 1;
    const double step = replay_ ? replay_->Step(frame) : measured;
    if (!settings_.recordPath.empty()) recording_.SetStep(frame, step);
    return step;
}

bool Application::Start() {
    const std::string& first = settings_.startScene.empty() ? settings_.mainScene : settings_.startScene;
    return world_->LoadSceneNow(first, settings_.startScene.empty() ? 0 : -1);
}

void Application::Finish() {
    if (!settings_.recordPath.empty()) {
        recording_.SetLength(world_->clock().frameCount);
        recording_.Save(settings_.recordPath, Input::screenWidth(), Input::screenHeight());
    }
}

} // namespace Engine
