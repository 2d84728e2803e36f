#include "platform/app/Application.h"

#include "platform/core/Random.h"
#include "platform/services/AppPaths.h"
#include "platform/services/KeyValueStore.h"

namespace Engine {

Application::Application(const AppSettings& settings) : settings_(settings) {
    AppPaths::SetDataDirOverride(settings.dataDir);
    KeyValueStore::Close(); // reopened lazily in the chosen data folder
    if (settings.seed) Random::InitState(*settings.seed);
    world_ = std::make_unique<World>();
    loader_ = std::make_unique<SceneLoader>(*world_);
    loader_->Attach();
    world_->SetBuildScenes({settings.mainScene});
    input_ = std::make_unique<Input>(*world_);
    int32_t w = settings.screenWidth, h = settings.screenHeight;
    if (!settings.replayPath.empty()) {
        // The recording's screen size wins, so positions mean what they meant.
        replay_ = PointerScript::Load(settings.replayPath, &w, &h);
        input_->SetSource(&*replay_);
    }
    input_->SetScreenSize(w, h);
    if (!settings.recordPath.empty()) {
        input_->AddListener([this](uint64_t frame, const std::vector<PointerEvent>& events) {
            for (const auto& e : events) recording_.Add(frame, e);
        });
    }
}

Application::~Application() {
    input_.reset();
    loader_.reset();
    world_.reset();
    KeyValueStore::Close();
}

void Application::SetLiveInput(InputSource* source) {
    if (!replay_) input_->SetSource(source);
}

bool Application::Start() {
    const std::string& first = settings_.startScene.empty() ? settings_.mainScene : settings_.startScene;
    return world_->LoadSceneNow(first, settings_.startScene.empty() ? 0 : -1);
}

void Application::Finish() {
    if (!settings_.recordPath.empty()) {
        recording_.Save(settings_.recordPath, Input::screenWidth(), Input::screenHeight());
    }
}

} // namespace Engine
